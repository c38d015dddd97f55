/*
 * Picks HTML or plain text by Qt's guess from the text itself, so callers pass no format.
 */
#include "client/src/kit/textdialog.h"

#include "ui_textdialog.h"

TextDialog::TextDialog(const QString &text, QWidget *parent) : QDialog(parent), ui(new Ui::Text)
{
    ui->setupUi(this);
    if (Qt::mightBeRichText(text))
        ui->text->setHtml(text);
    else
        ui->text->setPlainText(text);
}

TextDialog::~TextDialog() = default;
