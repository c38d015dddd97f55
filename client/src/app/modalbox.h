#pragma once

#include <functional>

class QDialog;

// The modal boxes with buttons of their own (questions, update offers) run through here, so
// that tests can answer them instead of blocking on a modal loop.
namespace ModalBox {

using Hook = std::function<int(QDialog *box)>;

// Runs the box modally, or hands it to the installed hook, which answers it.
int exec(QDialog *box);
// Null runs the boxes for real again.
void setHook(const Hook &hook);

} // namespace ModalBox
