#include "client/src/medicalrecord/loadingdialog.h"

#include "client/src/kit/activation.h"
#include "client/src/medicalrecord/errordialog.h"
#include "ui_loadingdialog.h"

#include <QMovie>
#include <QWindow>

namespace Zuvelo {

LoadingDialog::LoadingDialog(QWidget *parent) : QDialog(parent), ui(new Ui::LoadingDialog)
{
    initMedicalRecordResources();
    ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    auto *movie = new QMovie(ui->label_loadingGif);
    movie->setFileName(QStringLiteral(":/loading-gif/spinner-30px.gif"));
    ui->label_loadingGif->setMovie(movie);
    movie->start();
}

LoadingDialog::~LoadingDialog()
{
    delete ui;
}

void LoadingDialog::showMessage(const QString &message)
{
    ui->label_message->setText(message);
    show();
}

QString LoadingDialog::message() const
{
    return ui->label_message->text();
}

// A modal window asks the window system for the keyboard as it is shown, and, when it is not yet
// on the screen, asks again once the window manager has put it there. A box shown and hidden before
// that (the service answered within the same moment) is still put there by a window manager,
// after the program has hidden it, and the request that comes with it gives the hidden box the
// program's keyboard: the window under it keeps the window manager's focus, so nothing gives the
// keyboard back, and everything typed into it goes to the hidden box. Without its native window
// the box has nothing left for the window manager to show or to activate; the next show makes a
// new one.
void LoadingDialog::setVisible(bool visible)
{
    const bool neverOnScreen = !visible && isVisible() && windowHandle() && !windowHandle()->isExposed();
    QDialog::setVisible(visible);
    if (neverOnScreen)
        destroy();
}

void LoadingDialog::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    Activation::handBack(this);
}

} // namespace Zuvelo
