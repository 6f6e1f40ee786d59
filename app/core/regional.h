// The regional settings the program formats and reads numbers and dates with.
// The default is the Russian settings, whatever the system locale.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>
#include <optional>

// How dates are written in a short date format: the order of day, month and year taken from the
// format ("dd.MM.yyyy", "MM/dd/yyyy", "yyyy-MM-dd") and the one separator between the three.
// The program's only date reader: the contract files, typed dates and the data layer use it.
class DateForm {
public:
    DateForm(QStringView format, QChar separator);
    // The form every reader accepts besides its own: dd.MM.yyyy.
    static const DateForm& dotted();

    // The date written in this form: the three parts joined by the separator, day and month of
    // one or two digits, the year of four, nothing around them. Invalid for any other text and
    // for a day the calendar lacks (31.02.2023).
    QDate read(QStringView text) const;

private:
    // Index (0, 1, 2) of the day, month and year parts in the text; -1 when the format lacks it.
    int m_day = -1, m_month = -1, m_year = -1;
    // Where the separators stand when day and month have two digits each.
    int m_separators[2] = {2, 5};
    char16_t m_separator;
};

class Regional {
public:
    QString shortDateFormat = QStringLiteral("dd.MM.yyyy");
    QChar dateSeparator = QLatin1Char('.');
    QChar decimalSeparator = QLatin1Char(',');
    QChar thousandSeparator = QChar(0x00A0);
    QString longTimeFormat = QStringLiteral("H:mm:ss");

    static const Regional& current();
    // Replaces the settings in force (start-up or tests; never while something is formatting).
    static void setCurrent(const Regional& settings);

    // A date in the short date format; an invalid date gives an empty text.
    QString formatDate(const QDate& date) const;
    // The short date format as a reader of dates.
    DateForm dateForm() const { return DateForm(shortDateFormat, dateSeparator); }
    // A date typed in the short date format, or in dd.MM.yyyy, blanks around it allowed;
    // invalid when it is neither.
    QDate parseDate(const QString& text) const;
    // The general number form: shortest, up to 15 significant digits, the decimal separator,
    // no thousands separator; exponent form ("1E20", "1,5E-7") for very large or small values.
    QString formatNumber(double value) const;
    // A number typed by the user: blanks around it, an optional sign, digits with at most one
    // decimal separator (the regional one; no thousands separator) and an optional exponent
    // ("1,5E3"). nullopt for anything else: an empty text, a lone sign, letters, a value out
    // of the double's range.
    std::optional<double> parseNumber(const QString& text) const;
    // Thousands grouped with the thousands separator, exactly two decimals, a decimal comma.
    QString formatGrouped2(double value) const;
};
