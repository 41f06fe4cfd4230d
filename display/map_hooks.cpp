// Steps of the map view that belong to the map loading and the storm-cell drawing. Until those
// are in place the map shows the window-size base map and no cells.
#include "display/main_form.h"

bool TForm1::InterceptMMap(bool reload) {
  (void)reload;
  return false;
}

void TForm1::DrawCellIdents(uint32_t now) { (void)now; }
