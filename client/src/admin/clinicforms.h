#pragma once

// What the company and the clinics pages share: the bank-account test, the check of the byte
// fields, and the copy of a chosen logo into the login's temporary folder.

#include <QByteArray>
#include <QList>
#include <QString>

class QAbstractItemModel;
class QComboBox;
class QLineEdit;
class QWidget;

namespace ClinicForms {

// How long a save of a clinic record (the company's too) waits for the server's answer: the
// record carries its logo, and only the server's success counts as saved.
constexpr int SaveTimeoutMs = 30000;

// An IBAN as it is stored: its electronic form (capitals, no blanks) with its country's length
// and check digits that hold (Iban::valid); a SWIFT code, when given, names the IBAN's country
// in its fifth and sixth characters.
bool bankAccountValid(const QByteArray &account, const QByteArray &swift);

// The first row of a bank model (columns name 2, account 3, swift 5) whose name or account is
// empty (*empty true) or whose account fails the test; -1 when every row passes.
int firstBadBankRow(const QAbstractItemModel *model, bool *empty);

// The first of the line edits holding a character outside ASCII: these fields travel as Latin-1
// bytes and are read back as UTF-8, so anything else would not survive a save. Null when none.
QLineEdit *firstNonAscii(const QList<QLineEdit *> &fields);

// A copy of the image file in a temporary file "logo-XXXXXX.<format>" below the system temporary
// folder's "zuvelo_client" (kept: the save reads it later); the chosen path when the copy could
// not be made, a null text when the file cannot be read or is empty.
QString copyLogo(const QString &path);

// Asks for a logo image ("Ava pilt", PNG or JPEG) from the home folder; empty when none is chosen.
QString askLogoFile(QWidget *parent);

// Takes a chosen logo into `logoPath`: its copy (copyLogo), or the chosen path itself when the
// copy cannot be made. False, with the chosen path kept, when the file gives no image to show.
bool takeLogo(const QString &chosen, QString &logoPath);

// The owner-only folder "zuvelo_client" below the system temporary folder, made when missing;
// a null text when it cannot be made.
QString privateTempFolder();

// The byte fields are zero-padded: their text ends at the first zero.
QString bytesText(const QByteArray &bytes);
// A field that travels as Latin-1 bytes, trimmed.
QByteArray latin1(const QLineEdit *field);
// The code of a choice list's current entry (its user data), and the entry of a code.
quint16 code(const QComboBox *box);
void selectCode(QComboBox *box, quint16 code);

} // namespace ClinicForms
