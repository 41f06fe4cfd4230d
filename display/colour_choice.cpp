// The main window's shared colour dialog and the overlay colour items that use it.
#include <QColorDialog>

#include "display/canvas.h"
#include "display/main_form.h"

bool TForm1::ExecuteColourDialog(uint32_t& colour) {
  if (ColourDialogHook) return ColourDialogHook(colour);
  if (colDialog_ == nullptr) {
    colDialog_ = new QColorDialog(this);
    colDialog_->setObjectName("colDialog");
  }
  if (colDialog_->exec() != QDialog::Accepted) return false;
  colour = ColourOfRgb(colDialog_->selectedColor().rgb());
  return true;
}

std::optional<uint32_t> TForm1::CloseColClick(const QString& senderName) {
  uint32_t colour = 0;
  if (!ExecuteColourDialog(colour)) return std::nullopt;
  // The map shows an overlay colour at its next redraw.
  if (senderName == "AzCol") CFG.AzimuthColour = colour;
  if (senderName == "CloseCol") CFG.CloseColour = colour;
  if (senderName == "RingCol") CFG.RingColour = colour;
  if (senderName == "LabelCol") CFG.LabelColour = colour;
  if (senderName == "CrossCol") CFG.CrossColour = colour;
  return colour;
}
