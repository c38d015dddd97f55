/*
 * Checks bank accounts and text fields before a save, brings a chosen logo into a file of its own,
 * and converts between form fields and stored bytes or codes. A logo goes from askLogoFile to
 * takeLogo, which leaves the copying to copyLogo. The functions keep no state between calls;
 * results come back as return values or through the caller's references and pointers.
 */
#include "client/src/admin/clinicforms.h"

#include "client/src/cache/clinicmodels.h"
#include "client/src/kit/modaldialogs.h"
#include "data/core/iban.h"

#include <QAbstractItemModel>
#include <QBuffer>
#include <QCoreApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QTemporaryFile>

namespace ClinicForms {

bool bankAccountValid(const QByteArray &account, const QByteArray &swift)
{
    if (!Iban::valid(QString::fromLatin1(account)))
        return false;
    // For an account starting with EE, a code such as ABCDEE2X passes, because its characters five
    // and six are EE. The code's letter case does not matter here.
    return swift.isEmpty() || swift.mid(4, 2).toUpper() == account.left(2);
}

int firstBadBankRow(const QAbstractItemModel *model, bool *empty)
{
    for (int row = 0; row < model->rowCount(); ++row) {
        const QString name = model->index(row, 2).data().toString();
        const QByteArray account = model->index(row, 3).data().toString().trimmed().toLatin1();
        const QByteArray swift = model->index(row, 5).data().toString().trimmed().toLatin1();
        if (name.isEmpty() || account.isEmpty()) {
            *empty = true;
            return row;
        }
        if (!bankAccountValid(account, swift)) {
            *empty = false;
            return row;
        }
    }
    // With no bad row, *empty is left untouched, so read it only when the result is not -1.
    return -1;
}

QLineEdit *firstNonAscii(const QList<QLineEdit *> &fields)
{
    for (QLineEdit *field : fields) {
        for (QChar c : field->text()) {
            if (c.unicode() > 127)
                return field;
        }
    }
    return nullptr;
}

QString privateTempFolder()
{
    const QString path = QDir::tempPath() + QStringLiteral("/zuvelo_client");
    if (!QDir().mkpath(path))
        return QString();
    // Set on each call, so a folder that already existed is narrowed to its owner too.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QString copyLogo(const QString &path)
{
    QFile source(path);
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = source.readAll();
    if (bytes.isEmpty())
        return QString();
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    const QByteArray format = QImageReader::imageFormat(&buffer);
    // The folder named by the clinic list model comes first; the private one serves only when that
    // is empty.
    const QString folder = ClinicListModel::logoFolder().isEmpty() ? privateTempFolder() : ClinicListModel::logoFolder();
    if (folder.isEmpty())
        return path;
    QTemporaryFile copy(QDir(folder).filePath(QStringLiteral("logo-XXXXXX.") + QString::fromLatin1(format)));
    copy.setAutoRemove(false);
    if (copy.open() && copy.write(bytes) > 0)
        return copy.fileName();
    copy.remove();
    return path;
}

QString askLogoFile(QWidget *parent)
{
    return ModalDialogs::openFileName(parent, QCoreApplication::translate("ClinicForms", "Ava pilt"), QDir::homePath(),
                                      QCoreApplication::translate("ClinicForms", "(*.png *.jpg)"));
}

bool takeLogo(const QString &chosen, QString &logoPath)
{
    logoPath = chosen;
    const QString copy = copyLogo(chosen);
    // Null means unreadable or empty; a failed copy returns the chosen path and still counts as
    // taken.
    if (copy.isNull())
        return false;
    logoPath = copy;
    return true;
}

QString bytesText(const QByteArray &bytes)
{
    const int end = bytes.indexOf('\0');
    return QString::fromUtf8(end < 0 ? bytes : bytes.left(end));
}

QByteArray latin1(const QLineEdit *field)
{
    return field->text().trimmed().toLatin1();
}

quint16 code(const QComboBox *box)
{
    return quint16(box->currentData(Qt::UserRole).toUInt());
}

void selectCode(QComboBox *box, quint16 code)
{
    // An unknown code gives index -1, which clears the selection; code() then reads 0 from the
    // box.
    box->setCurrentIndex(box->findData(code, Qt::UserRole, Qt::MatchExactly));
}

} // namespace ClinicForms
