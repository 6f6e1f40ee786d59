// The waybill window opened on a database as the main window opens it for the selected
// contract: the windows created, the recipients listed, the first recipient's items loaded and
// the window shown (header-only: for the window tests, which link the windows).
#pragma once

#include "core/catalogue.h"
#include "gui/tarvikapp.h"
#include "gui/uDmMain.h"
#include "gui/uDoc.h"
#include "gui/uMain.h"

inline TDoc* showWaybillWindow(const QString& database) {
    createForms(database);
    TDoc* doc = forms().Doc;
    TdmMain& dm = *forms().Main->dmMain;
    doc->setRecipients(Catalogue::recipients(dm.qTarvik, dm.selectedContract()));
    doc->LoadItems();
    doc->show();
    doc->FormShow();
    return doc;
}
