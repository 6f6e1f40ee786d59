// Printing of prepared reports on a printer: what the preview's "Печать" does with the sheets it
// shows.
#pragma once

#include "forms/prepared.h"

class QPrinter;

namespace Gui {

// Prints the sheets as they are, each at its own paper size, from the paper source of the first
// sheet's form page where it names one. AppError when the report has no sheets or printing
// cannot begin.
void printReport(const Forms::PreparedReport& report, QPrinter& printer);

} // namespace Gui
