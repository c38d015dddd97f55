/*
 * Sets up the box once with a running spinner; each later message replaces the label's text and
 * shows the same box again.
 */
#include "client/src/medicalrecord/loadingdialog.h"

#include "client/src/medicalrecord/errordialog.h"
#include "ui_loadingdialog.h"

#include <QMovie>

namespace Zuvelo {

LoadingDialog::LoadingDialog(QWidget *parent) : Activation::BriefBox<QDialog>(parent), ui(new Ui::LoadingDialog)
{
    initMedicalRecordResources();
    ui->setupUi(this);
    setWindowModality(Qt::WindowModal);
    // The label as parent deletes the movie; setMovie takes no ownership.
    auto *movie = new QMovie(ui->label_loadingGif);
    movie->setFileName(QStringLiteral(":/loading-gif/spinner-30px.gif"));
    ui->label_loadingGif->setMovie(movie);
    movie->start();
}

LoadingDialog::~LoadingDialog()
{
    // Frees only the struct of pointers; the widgets go as children of the dialog.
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

} // namespace Zuvelo
