/*
 * Builds the prompt for a PIN, either with an entry field and buttons or, in the pinpad modes, as
 * a bare notice to type on the card reader. Each edit is matched against one pattern that also
 * feeds the validator, and OK is enabled only on a full match. The caller reads pin() after the
 * dialog is accepted.
 */
#include "idcard/pindialog.h"

#include "client/src/link/socket.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

PinDialog::PinDialog(Mode mode, QWidget *parent) : PersistentDialog(parent)
{
    const QString name = Socket::user().displayName(false);
    setWindowTitle(name);
    const bool signing = mode == Pin2 || mode == Pin2Pinpad;
    const QString purpose = signing ? tr("Valitud tegevuse jaoks on vaja kasutada allkirja sertifikaati.")
                                    : tr("Valitud tegevuse jaoks on vaja kasutada isikutuvastuse sertifikaati.");
    QString request;
    switch (mode) {
    case Pin1: request = tr("Sertifikaadi kasutamiseks sisesta PIN1"); break;
    case Pin2: request = tr("Sertifikaadi kasutamiseks sisesta PIN2"); break;
    case Pin1Pinpad: request = tr("Sertifikaadi kasutamiseks sisesta PIN1 kaardilugeja sõrmistikult"); break;
    case Pin2Pinpad: request = tr("Sertifikaadi kasutamiseks sisesta PIN2 kaardilugeja sõrmistikult"); break;
    }
    // The label shows rich text, so the name is escaped; otherwise a "<" in it would be taken as
    // markup.
    auto *label = new QLabel(QStringLiteral("<b>%1</b><br />%2<br />%3").arg(name.toHtmlEscaped(), purpose, request), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    // Pinpad modes end here with m_pin and m_ok still null, which is why pin() and textEdited()
    // test them.
    if (mode == Pin1Pinpad || mode == Pin2Pinpad)
        return;

    // "1234" passes for PIN1 but is one digit short for PIN2.
    m_pattern = QRegExp(mode == Pin1 ? QStringLiteral("\\d{4,12}") : QStringLiteral("\\d{5,12}"));
    m_pin = new QLineEdit(this);
    m_pin->setEchoMode(QLineEdit::Password);
    m_pin->setFocus();
    m_pin->setValidator(new QRegExpValidator(m_pattern, m_pin));
    connect(m_pin, &QLineEdit::textEdited, this, &PinDialog::textEdited);
    layout->addWidget(m_pin);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setAutoDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    // textEdited() does not run before the first edit, so the empty field is judged here and OK
    // starts disabled.
    m_ok->setEnabled(m_pattern.exactMatch(QString()));
}

QString PinDialog::pin() const { return m_pin ? m_pin->text() : QString(); }

void PinDialog::textEdited(const QString &text)
{
    if (m_ok)
        m_ok->setEnabled(m_pattern.exactMatch(text));
}
