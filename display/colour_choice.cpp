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
  // Over the form that asked for it; the same dialog each time, so it opens with the colour it showed last.
  QWidget* owner = DialogOwner();
  if (owner != colDialog_->parentWidget()) colDialog_->setParent(owner, colDialog_->windowFlags());
  const bool accepted = ExecAboveForms(*this, *colDialog_) == QDialog::Accepted;
  // Back home: the form that asked may go before this window does.
  if (colDialog_->parentWidget() != this) colDialog_->setParent(this, colDialog_->windowFlags());
  if (!accepted) return false;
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
