/*
 * Supplies the data module's pieces: a table model that shows the register query's rows in six
 * fixed columns, a file-open wrapper that turns a pipe-separated filter into Qt's form, and the
 * bundle object that owns the model, the image list and the connection. The model reads straight
 * from the query it was given, so after the query is reopened or closed, reload must run before
 * the view asks for rows again.
 */
#include "gui/uDmMain.h"

#include "core/regional.h"
#include "gui/icons.h"

#include <QFileDialog>

// ---------------------------------------------------------------- RegisterSource

RegisterSource::RegisterSource(FbQuery& query, QObject* parent)
    : QAbstractTableModel(parent), m_query(query) {}

const QList<RegisterSource::Column>& RegisterSource::columns() {
    // Built once on the first call; the widths are pixels that the main window applies to its
    // register columns.
    static const QList<Column> cols = {
        {"docno", QStringLiteral("№ контракта"), 122},
        {"target", QStringLiteral("№ протокола"), 100},
        {"data", QStringLiteral("Дата заключения"), 104},
        {"dataend", QStringLiteral("Дата окончания"), 93},
        {"agents", QStringLiteral("Поставщик"), 119},
        {"filename", QStringLiteral("Загружен из файла"), 136},
    };
    return cols;
}

void RegisterSource::reload() {
    beginResetModel();
    m_fieldIndex.clear();
    // With the query closed the index list stays empty, so data returns nothing for every cell
    // until a later reload finds it open.
    if (m_query.isOpen()) {
        for (const Column& c : columns())
            m_fieldIndex << m_query.fieldIndex(QLatin1String(c.field));
    }
    endResetModel();
}

int RegisterSource::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !m_query.isOpen())
        return 0;
    return m_query.recordCount();
}

int RegisterSource::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns().size());
}

QVariant RegisterSource::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() || index.column() >= m_fieldIndex.size())
        return QVariant();
    const QVariant v = m_query.value(index.row(), m_fieldIndex[index.column()]);
    // Dates, and the date part of timestamps, are shown in the regional date form; every other
    // value shows as its text.
    if (v.typeId() == QMetaType::QDate)
        return Regional::current().formatDate(v.toDate());
    if (v.typeId() == QMetaType::QDateTime)
        return Regional::current().formatDate(v.toDateTime().date());
    return v.toString();
}

QVariant RegisterSource::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < columns().size())
        return columns()[section].title;
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---------------------------------------------------------------- OpenDialog

QString OpenDialog::qtFilter() const {
    // "description|pattern|description|pattern" -> "description;;description"
    const QStringList parts = Filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are taken in pairs and a trailing odd part is dropped: "Все|*.*" gives "Все (*.*)",
    // while "Файлы контракта (*.dat)|*.dat" keeps its description as it is because it already
    // holds a parenthesis.
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString desc = parts[i];
        if (!desc.contains(QLatin1Char('(')))
            desc += QStringLiteral(" (%1)").arg(parts[i + 1]);
        entries << desc;
    }
    return entries.join(QStringLiteral(";;"));
}

bool OpenDialog::Execute(QWidget* parent) {
    // The current FileName is the dialog's starting point; a cancel returns an empty name and
    // leaves FileName as it was.
    const QString name = QFileDialog::getOpenFileName(parent, QString(), FileName, qtFilter());
    if (name.isEmpty())
        return false;
    FileName = name;
    return true;
}

// ---------------------------------------------------------------- TdmMain

TdmMain::TdmMain(QObject* owner) : QObject(owner) {
    sMain = new RegisterSource(qMain, this);
    ImageList1 = makeImageList();
}

TdmMain::~TdmMain() {
    // Destructors are noexcept, so an exception from closing must not leave this one or the
    // program would end.
    try {
        dbTarvik.close();
    } catch (...) {
        // The server undoes an open transaction of a connection that is gone.
    }
}

int TdmMain::selectedContract() const {
    return qMain.fieldByName(QStringLiteral("number")).asInteger();
}
