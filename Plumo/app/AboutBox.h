#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace plumo {

// "À propos de Plumo": the version, the licence and the libraries Plumo is built on.
namespace AboutBox {

// The licence and the credits, as rich text.
QString credits();
// Opens the box over `parent` without waiting for it (the event loop goes on); deleted on close.
QMessageBox* open(QWidget* parent);

}  // namespace AboutBox

}  // namespace plumo
