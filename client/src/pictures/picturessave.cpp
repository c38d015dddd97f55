/*
 * Turns one save button into up to three save actions, and gathers the checks and record changes
 * that saving a picture needs. SaveActions takes over the button's click; run translates the
 * user's default code into a tick of the hidden option followed by the accept callback, or into
 * the bank-only callback. Whether the bank counts depends on the account, read once at
 * construction, and on the offer set later by setBankOffered. The PictureSaving functions keep no
 * state and work on what is passed in, while StoredPictures is one relay shared by the whole
 * program.
 */
#include "client/src/pictures/picturessave.h"

#include "client/src/kit/notifier.h"
#include "client/src/link/socket.h"
#include "client/src/pictures/picturesdialog.h"
#include "client/src/pictures/pildipankdocinput.h"

#include <QAbstractButton>
#include <QAction>
#include <QActionGroup>
#include <QButtonGroup>
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>

namespace {

// The index of a code is also the index of its action in m_actions: 0 the strip, 1 the strip and
// the bank, 2 the bank alone.
const char *const codes[3] = {"pacs", "pacs_pp", "pp_only"};

} // namespace

// The menu becomes a child of the button, the actions belong to this object. Button and option are
// kept as plain pointers and must outlive it.
SaveActions::SaveActions(QToolButton *button, QCheckBox *option, std::function<void()> accept,
                         std::function<void()> storeBankOnly, QObject *parent)
    : QObject(parent)
    , m_button(button)
    , m_option(option)
    , m_accept(std::move(accept))
    , m_storeBankOnly(std::move(storeBankOnly))
    , m_menu(new QMenu(button))
    , m_account(PicturesSession::imageBankAccount(0))
{
    option->hide();
    option->setChecked(false);
    for (int i = 0; i < 3; ++i) {
        m_actions[i] = new QAction(actionText(QString::fromLatin1(codes[i])), this);
        const QString code = QString::fromLatin1(codes[i]);
        connect(m_actions[i], &QAction::triggered, this, [this, i] {
            if (i == 0) {
                m_option->setChecked(false);
                m_accept();
            } else if (i == 1) {
                m_option->setChecked(true);
                m_accept();
            } else {
                m_storeBankOnly();
            }
        });
    }
    // Without an account the two bank actions exist but stay out of the menu, so setBankOffered
    // can reach all three without testing for null.
    m_menu->addAction(m_actions[0]);
    // Removes whatever was connected to the click before, so that one click runs one save.
    QObject::disconnect(button, &QAbstractButton::clicked, nullptr, nullptr);
    button->setText(actionText(QStringLiteral("pacs")));
    if (m_account) {
        m_menu->addAction(m_actions[1]);
        m_menu->addAction(m_actions[2]);
        m_separator = m_menu->addSeparator();
        QMenu *defaults = m_menu->addMenu(tr("Määra vaikimisi tegevus"));
        m_defaults = new QActionGroup(this);
        m_defaults->setExclusive(true);
        const QString current = defaultAction();
        for (const char *code : codes) {
            QAction *choice = defaults->addAction(actionText(QString::fromLatin1(code)));
            choice->setCheckable(true);
            choice->setData(QString::fromLatin1(code));
            choice->setChecked(current == QLatin1String(code));
            m_defaults->addAction(choice);
        }
        connect(m_defaults, &QActionGroup::triggered, this, [this](QAction *choice) {
            if (Socket *socket = Socket::instance())
                socket->setValue("Images/defSaveAction", Data::UserLevel, choice->data().toString());
            updateText();
        });
        button->setMenu(m_menu);
        button->setPopupMode(QToolButton::MenuButtonPopup);
    }
    // The offer and the default are read when the button is clicked, so changes made since
    // construction count.
    connect(button, &QToolButton::clicked, this, [this] { run(m_offered ? defaultAction() : QStringLiteral("pacs")); });
    updateText();
}

QString SaveActions::defaultAction()
{
    const QString code = Socket::value("Images/defSaveAction", Data::UserLevel, QStringLiteral("pacs")).toString();
    if (!PicturesSession::imageBankAccount(0))
        return QStringLiteral("pacs");
    if (code == QLatin1String("pacs_pp") || code == QLatin1String("pp_only"))
        return code;
    return QStringLiteral("pacs");
}

QString SaveActions::actionText(const QString &code)
{
    if (code == QLatin1String("pacs_pp"))
        return tr("Salvesta pildiribale ning pildipanka");
    if (code == QLatin1String("pp_only"))
        return tr("Edasta ainult pildipanka");
    return tr("Salvesta pildiribale");
}

void SaveActions::setBankOffered(bool offered)
{
    // An offer cannot outweigh a missing account. Action 0 is left alone below, so saving to the
    // strip stays possible.
    m_offered = offered && m_account;
    for (int i = 1; i < 3; ++i) {
        m_actions[i]->setEnabled(m_offered);
        m_actions[i]->setVisible(m_offered);
    }
    if (m_separator)
        m_separator->setVisible(m_offered);
    updateText();
}

bool SaveActions::bankOffered() const
{
    return m_offered && m_account;
}

QAction *SaveActions::action(int index) const
{
    return index >= 0 && index < 3 ? m_actions[index] : nullptr;
}

// The offer is tested again here: "pp_only" without it falls through to a plain save with the
// option unticked. With the offer, "pacs_pp" ticks the option and accept reads it.
void SaveActions::run(const QString &code)
{
    if (code == QLatin1String("pp_only") && bankOffered()) {
        m_storeBankOnly();
        return;
    }
    m_option->setChecked(code == QLatin1String("pacs_pp") && bankOffered());
    m_accept();
}

void SaveActions::updateText()
{
    m_button->setText(actionText(bankOffered() ? defaultAction() : QStringLiteral("pacs")));
}

namespace PictureSaving {

// The count includes the button just clicked: with five checked, a sixth click counts 6, is taken
// back and leaves 5. When clicked is null the message appears, but nothing is unticked.
bool limitTeeth(QButtonGroup *group, QAbstractButton *clicked, QWidget *parent)
{
    int checked = 0;
    for (QAbstractButton *button : group->buttons())
        checked += button->isChecked() ? 1 : 0;
    if (checked <= 5)
        return true;
    if (clicked)
        clicked->setChecked(false);
    // The form's word for teeth is the program's own.
    Notifier::information(parent, QStringLiteral("Zuvelo"),
                          QObject::tr("Ühe pildiga ei saa siduda rohkem kui viit hammast!"));
    return false;
}

// Checked buttons 18 and 21 give "18,21", in the order of the group.
QByteArray toothList(QButtonGroup *group)
{
    QStringList teeth;
    for (QAbstractButton *button : group->buttons()) {
        if (button->isChecked())
            teeth << button->text();
    }
    return teeth.join(QLatin1Char(',')).toUtf8();
}

QString doctorErrors(const PildipankDocInput *input)
{
    const QStringList errors = input->validate();
    if (errors.isEmpty())
        return QString();
    // The errors "a" and "b" become two lines, "- a" and "- b".
    return QStringLiteral("- ") + errors.join(QStringLiteral("\n- "));
}

// A doctor that is not given leaves params already in the record untouched.
void setDoctors(Data::Image &image, const PildipankDocInput *input)
{
    if (const auto orderer = input->orderer()) {
        image.setParam("orderingDoctorFirstName", orderer->firstName.toUtf8());
        image.setParam("orderingDoctorLastName", orderer->lastName.toUtf8());
        image.setParam("orderingDoctorLicenceNumber", orderer->code.toUtf8());
    }
    if (const auto reporter = input->reporter()) {
        image.setParam("reportingDoctorFirstName", reporter->firstName.toUtf8());
        image.setParam("reportingDoctorLastName", reporter->lastName.toUtf8());
        image.setParam("reportingDoctorLicenceNumber", reporter->code.toUtf8());
    }
}

// With the option on, "PP" becomes "true" and "accPrefix" is set; with it off, "PP" becomes
// "false" or, without `always`, stays as it was. The clinic is read from the record's "clinicId",
// which must be set before this call. Without an account nothing changes.
void setBankParams(Data::Image &image, bool option, bool always)
{
    if (!PicturesSession::imageBankAccount(0))
        return;
    if (always || option)
        image.setParam("PP", option ? "true" : "false");
    if (option)
        image.setParam("accPrefix",
                       PicturesSession::imageBankAccountNumber(image.param("clinicId").toUInt()).toUtf8());
}

// Known exception names win over the message. An answer without an "exception" counts as
// "Exception" and gets the general text even if it has a message; the message is shown for other
// exception names.
QString refusalText(const Data::Response &response)
{
    QVariant exceptionValue = response.parameter(QStringLiteral("exception"));
    const QString exception = exceptionValue.isValid() ? exceptionValue.toString() : QStringLiteral("Exception");
    QVariant messageValue = response.parameter(QStringLiteral("message"));
    const QString message = messageValue.isValid() ? messageValue.toString()
                                                   : QObject::tr("Piltide üleslaadimine ebaõnnestus");
    if (exception == QLatin1String("InvalidSsidException"))
        return QObject::tr("Patsiendi isikukood on vigane");
    if (exception == QLatin1String("InvalidDoctorCodeException"))
        return QObject::tr("Ei leidnud arsti koodi");
    if (exception == QLatin1String("Exception"))
        return QObject::tr("Piltide üleslaadimine ebaõnnestus");
    return message;
}

} // namespace PictureSaving

// Created at the first call and alive until the program ends, so a connection to it can be made at
// any time.
StoredPictures *StoredPictures::instance()
{
    static StoredPictures relay;
    return &relay;
}
