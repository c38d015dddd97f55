/*
 * Sells, shows, changes, deletes and prints gift cards in one window. Two choices made while the
 * form is prepared steer it: a zero payment id means a new sale, and a nonzero
 * "Modules/giftCardBills" setting means bills mode, where the sale is first stored as an approved
 * goods bill and then paid. Ticked goods gather in m_selection, service code to quantity or card
 * number, and the total, the bill rows and the card number check are all worked out from it. Form
 * amounts are compared and added as whole cents. Each save path checks the form first and locks
 * input only once the checks have passed.
 */
#include "client/src/payors/giftcarddialog.h"

#include "client/src/bills/billchanges.h"
#include "client/src/bills/billpricing.h"
#include "client/src/billeditor/billdialog.h"
#include "client/src/billeditor/billpagesave.h"
#include "client/src/cache/clinicmodels.h"
#include "client/src/cache/model.h"
#include "client/src/cache/sqlmodels.h"
#include "client/src/kit/kitresources.h"
#include "client/src/kit/notifier.h"
#include "client/src/kit/questions.h"
#include "client/src/link/socket.h"
#include "client/src/print/print.h"
#include "data/core/money.h"
#include "data/records/bill.h"
#include "data/records/clinic.h"
#include "data/records/rights.h"
#include "data/records/setting.h"
#include "data/records/user.h"
#include "data/stream/request.h"
#include "data/stream/requesttype.h"
#include "data/records/billstatus.h"

#include "ui_giftcarddialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSpinBox>

#include <algorithm>

namespace {

QVariant giftSetting(const char *key, const QVariant &fallback = QVariant())
{
    return Socket::value(QByteArray(key), Data::FirmLevel, fallback);
}

// Column 0 of a combo's current row (edit role).
QVariant giftComboKey(const QComboBox *combo)
{
    // The combos show column 1 but are keyed by column 0, so the key is fetched from the model and
    // not from the shown text. Without a model or a current row the result is an invalid QVariant,
    // which callers read as 0 or as empty.
    if (!combo->model() || combo->currentIndex() < 0)
        return QVariant();
    return combo->model()->index(combo->currentIndex(), 0).data(Qt::EditRole);
}

// Selects the row whose column 0 equals `key` when exactly one row does.
void giftSelectUnique(QComboBox *combo, const QVariant &key)
{
    QAbstractItemModel *model = combo->model();
    if (!model)
        return;
    // Keys are compared as text, so a uint id matches a model value of another number type. With
    // two rows of the same key, or none, the combo keeps the row it had instead of settling on a
    // doubtful one.
    int found = -1;
    int matches = 0;
    for (int row = 0; row < model->rowCount(); ++row) {
        if (model->index(row, 0).data(Qt::EditRole).toString() == key.toString()) {
            found = row;
            ++matches;
        }
    }
    if (matches == 1)
        combo->setCurrentIndex(found);
}

// A null model leaves the combo as the form made it. The shown column is set after the model
// because it refers to the model's columns; column 0 stays the hidden key that giftComboKey()
// reads.
void giftGiveModel(QComboBox *combo, QAbstractItemModel *model)
{
    if (!model)
        return;
    combo->setModel(model);
    combo->setModelColumn(1);
}

// Reads an amount field in the C locale, so the decimal sign is a point whatever the workstation's
// language: " 12.50 " gives 1250. Empty or unreadable text gives 0, which the save checks refuse
// together with real zeros.
qint64 giftDialogCents(const QString &text)
{
    bool ok = false;
    const double amount = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok ? Money::toCents(amount) : 0;
}

} // namespace

namespace GiftCards {

// Shares a sale of `total` cents between two offered amounts, the first one used up before the
// second. For total 5000, one 3000 and two 4000, first is 3000 with rest 0, 2000 is left, so
// second is 2000 and secondRest 2000. With one 6000, first stops at 5000, firstRest is 1000 and
// nothing is left for the second.
Split split(qint64 total, qint64 one, qint64 two)
{
    Split result;
    // The outer qMax keeps the used part from going below zero when the total or the offered
    // amount is negative.
    result.first = qMax<qint64>(0, qMin(one, total));
    result.firstRest = one - result.first;
    const qint64 left = total - result.first;
    if (left > 0 && two > 0)
        result.second = qMin(two, left);
    result.secondRest = two - result.second;
    return result;
}

// Joins year and counter as text without padding: counter 57 in 2024 gives "202457", or plain "57"
// without the year. In bills mode the fixed Estonian suffix becomes part of the number itself, so
// the result is not purely digits there.
QString cardNumber(quint32 counter, bool withYear, int year, bool billsMode)
{
    QString number = withYear ? QStringLiteral("%1%2").arg(year).arg(counter) : QString::number(counter);
    if (billsMode)
        number += QStringLiteral(" kinkekaardi ettemaks");
    return number;
}

} // namespace GiftCards

// Starts with an empty bill of its own; a zero bill id in it is what later tells
// on_btnSave_clicked() that the sale has no bill yet.
GiftCardDialog::GiftCardDialog(const Data::BillPayment &payment, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::GiftCardDialog>())
    , m_payment(payment)
    , m_bill(std::make_unique<Data::Bill>())
{
    // Resources are registered before setupUi(), because the form may look up its icons while it
    // is being built.
    initKitResources();
    Q_INIT_RESOURCE(payors);
    ui->setupUi(this);
    prepare();
    // A new card opens ready for input, so there is nothing for the change button to unlock. A
    // stored card is opened for editing through on_paymentChange_clicked().
    if (m_payment.paymentId() == 0) {
        for (QWidget *widget : {static_cast<QWidget *>(ui->selectPatient), static_cast<QWidget *>(ui->editName),
                                static_cast<QWidget *>(ui->clinicName), static_cast<QWidget *>(ui->paymentType),
                                static_cast<QWidget *>(ui->paymentDate), static_cast<QWidget *>(ui->validDate),
                                static_cast<QWidget *>(ui->paymentSave), static_cast<QWidget *>(ui->checkNumber),
                                static_cast<QWidget *>(ui->deskCombo), static_cast<QWidget *>(ui->selectUserOut),
                                static_cast<QWidget *>(ui->boxGoods)})
            widget->setEnabled(true);
        ui->paymentChange->setEnabled(false);
    } else {
        ui->paymentChange->setEnabled(true);
        // The delete right is worked out from the user, the payment's date, a firm setting and the
        // server's day, not the workstation's clock. It only governs the button;
        // on_paymentDelete_clicked() still asks the server whether the card is gone.
        ui->paymentDelete->setEnabled(Data::Rights::mayDeletePayment(Data::Rights::writerOf(Socket::user()), m_payment.date(),
                                                                     giftSetting("Bills/regDeleteToday", false).toBool(),
                                                                     Socket::dateTime().date()));
    }
}

// Defaulted here, where Ui::GiftCardDialog is a complete type, as std::unique_ptr needs for
// deleting it.
GiftCardDialog::~GiftCardDialog() = default;

// Hands out a copy; its bill id stays 0 until a sale in bills mode has got its bill.
Data::Bill GiftCardDialog::bill() const
{
    return *m_bill;
}

// Fills the form once, from the constructor, along two independent choices: new or stored card,
// and bills mode or plain payment. Order matters in several places: later visibility calls
// override earlier ones, and the goods must exist before the scroll area is measured.
void GiftCardDialog::prepare()
{
    m_quantityMode = giftSetting("Modules/giftCardNum", false).toBool();
    setWindowTitle(tr("Kinkekaart"));
    m_goodsGroup = new QButtonGroup(this);
    // Several goods may be ticked for one sale, so the group must not behave like radio buttons.
    m_goodsGroup->setExclusive(false);
    const bool fresh = m_payment.paymentId() == 0;

    ui->editName->setText(m_payment.parameter(QStringLiteral("name")));
    // The patient is chosen before the selected signal is connected further down, so setPatient()
    // cannot replace the stored name. The full name is filled in only when the payment carries
    // none.
    if (m_payment.patientId() != 0) {
        ui->selectPatient->selectPatient(uint(m_payment.patientId()));
        m_patient = ui->selectPatient->patient();
        if (ui->editName->text().isEmpty())
            ui->editName->setText(m_patient.fullName(true));
    }
    if (!fresh) {
        // Without a stored validity the field keeps the form's own start, 1 January 2019.
        if (m_payment.parameters().contains(QStringLiteral("validDate")))
            ui->validDate->setDate(QDate::fromString(m_payment.parameter(QStringLiteral("validDate")),
                                                     QStringLiteral("dd.MM.yyyy")));
    } else {
        ui->cardNumberLabel->hide();
        ui->cardNumber->hide();
        ui->validDate->setDate(Socket::dateTime().date().addYears(1));
    }
    connect(ui->selectPatient, &SearchPatientEdit::selected, this, &GiftCardDialog::setPatient);
    connect(ui->selectBillPatient, &SearchPatientEdit::selected, this, &GiftCardDialog::setBillPatient);

    // One setting serves as both switch and value: 0 turns bills mode off, any other number is the
    // patient id that stands for the firm's own recipient.
    m_billsPatient = giftSetting("Modules/giftCardBills", 0).toUInt();
    const bool billsMode = m_billsPatient != 0;
    m_methodGroup = new QButtonGroup(this);
    m_methodGroup->addButton(ui->methodCash, 0);
    m_methodGroup->addButton(ui->methodTransfer, 1);
    m_methodGroup->addButton(ui->methodCard, 2);
    // The second payment part offers no transfer. The ids still match the first group, so 0 is
    // cash and 2 is card in both.
    m_methodGroup2 = new QButtonGroup(this);
    m_methodGroup2->addButton(ui->methodCash_2, 0);
    m_methodGroup2->addButton(ui->methodCard_2, 2);
    connect(ui->methodCard, &QRadioButton::toggled, ui->methodCardText, &QWidget::setEnabled);
    connect(ui->methodCard_2, &QRadioButton::toggled, ui->methodCardText2, &QWidget::setEnabled);

    if (!fresh) {
        ui->paymentPrint->setVisible(!billsMode);
        ui->contentRight->hide();
        ui->buttonsNew->hide();
        ui->cardNumberLabel->show();
        ui->cardNumber->show();
        ui->cardNumber->setText(m_payment.parameter(QStringLiteral("reason")));
        // Seeds the selection with the stored card, since no goods rows are built for it. The
        // value is text, so the card counts as one piece, and an empty stored number is caught by
        // cardNumbersFilled().
        m_selection.insert(m_payment.parameter(QStringLiteral("gcode")), m_payment.parameter(QStringLiteral("reason")));
    } else {
        if (billsMode) {
            ui->selectBillPatient->selectPatient(uint(m_billsPatient));
            setBillPatient(ui->selectBillPatient->patient());
        }
        ui->contentRight->setVisible(billsMode);
        ui->buttonsNew->setVisible(billsMode);
        ui->buttonsOld->setVisible(!billsMode);
        ui->paymentTypeLabel->setVisible(!billsMode);
        ui->paymentType->setVisible(!billsMode);
        // Hidden by default for a new card. In bills mode setBillPatient() is called again at the
        // end of this branch and shows the button if the recipient has an e-mail, so that call has
        // to come after this line.
        ui->btnSaveEmail->hide();
        const bool cash = giftSetting("Pay/defCash", true).toBool();
        const bool card = giftSetting("Pay/defCard", false).toBool();
        ui->methodCash->setChecked(cash);
        ui->methodCash_2->setChecked(cash);
        ui->methodCard->setChecked(card);
        ui->methodCard_2->setChecked(card);
        ui->methodTransfer->setChecked(giftSetting("Pay/defTransfer", false).toBool());
        ui->paymentPrint->setText(QStringLiteral("salvesta ja prindi"));
        if (billsMode)
            setBillPatient(ui->selectBillPatient->patient());
    }
    // Set by hand because toggled fires only on a change: a card button that was unchecked and
    // stays so would send nothing to the text field.
    ui->methodCardText->setEnabled(ui->methodCard->isChecked());
    ui->selectPatient->setVisible(!billsMode);
    ui->selectPatientLabel->setVisible(!billsMode);
    ui->selectBillPatient->setVisible(billsMode);
    ui->selectBillPatientLabel->setVisible(billsMode);
    // In bills mode a transfer is offered once another recipient than the firm's own is chosen.
    ui->methodTransfer->setVisible(!billsMode);
    if (fresh)
        buildGoods();
    // The window keeps the size its contents ask for: the goods show whole up to a screenful. A box
    // without goods yet has no size hint (-1).
    ui->boxGoods->setMinimumHeight(qMax(0, ui->boxGoods->sizeHint().height()));
    ui->scrollAreaWidgetContents_2->layout()->invalidate();
    // Room for the contents plus 4 pixels, capped at 360: a hint of 200 gives 204, a hint of 500
    // gives 360 and the rest scrolls.
    ui->scrollArea->setMinimumHeight(qMin(360, ui->scrollAreaWidgetContents_2->sizeHint().height() + 4));
    adjustSize();

    Model *shared = Model::instance();
    if (shared)
        giftGiveModel(ui->clinicName, shared->clinicsComboModel());
    // The combos are given their models first and their keys after, as a key can be looked up only
    // in a model that is already set.
    giftSelectUnique(ui->clinicName, uint(m_payment.clinicId()));
    ui->paymentAmount->setText(Money::text(Money::toCents(m_payment.amount())));
    ui->paymentDate->setDate(m_payment.date());
    if (shared)
        giftGiveModel(ui->paymentType, shared->payTypesModel(false, true));
    giftSelectUnique(ui->paymentType, m_payment.paymentType());
    ui->checkNumber->setText(m_payment.parameter(QStringLiteral("checkNumber")));

    if (shared)
        giftGiveModel(ui->deskCombo, shared->cashDeskModel());
    // The desk field and its label appear only when there is at least one cash desk to choose. The
    // `desks` flag also guards the loop below, which would otherwise reach through a null model.
    const bool desks = ui->deskCombo->model() && ui->deskCombo->model()->rowCount() > 0;
    ui->deskCombo->setVisible(desks);
    ui->deskComboLabel->setVisible(desks);
    // The first desk that matches wins here, unlike giftSelectUnique(), which refuses doubles.
    for (int row = 0; desks && row < ui->deskCombo->model()->rowCount(); ++row) {
        if (ui->deskCombo->model()->index(row, 0).data(Qt::EditRole).toString() == m_payment.parameter(QStringLiteral("desk"))) {
            ui->deskCombo->setCurrentIndex(row);
            break;
        }
    }
    const QString currency = m_payment.parameter(QStringLiteral("cur"));
    if (!currency.isEmpty())
        ui->paymentAmountLabel->setText(ui->paymentAmountLabel->text().replace(QStringLiteral("EUR"), currency));
    if (shared)
        giftGiveModel(ui->selectUserOut, shared->usersComboModel());
    // A stored payment shows the user who made it; with no user recorded the signed-in one is
    // offered.
    giftSelectUnique(ui->selectUserOut, uint(m_payment.cBy() != 0 ? m_payment.cBy() : Socket::user().id()));

    // From here the window follows its layout's size hint and cannot be resized by hand, so
    // showing or hiding a field also changes the window's size.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    adjustSize();
}

// Price of one service code for the signed-in user's clinic on the server's current day, as text.
// It is empty without a price source; callers turn that into 0 cents.
QString GiftCardDialog::priceText(const QString &code) const
{
    const BillPricing *pricing = billPricing();
    if (!pricing)
        return QString();
    return pricing->clinicPriceForCode(code.toUtf8(), -1, int(Socket::clinic().id()), QByteArray(),
                                       Socket::dateTime().date());
}

// Builds a row for each sellable code in the "Modules/giftCardCodes" setting: tick box, code,
// price and an input. The input is a quantity spin box or a card number field, by m_quantityMode,
// and the value type it stores in m_selection is what later tells the two apart.
void GiftCardDialog::buildGoods()
{
    const QStringList codes = giftSetting("Modules/giftCardCodes", QString()).toString().split(QLatin1Char(','));
    if (codes.isEmpty())
        return;
    const QStringList prefixes = Socket::clinic().parameter(QStringLiteral("ServiceCode")).toString()
                                     .split(QLatin1Char(','), Qt::SkipEmptyParts);
    auto *grid = new QGridLayout(ui->boxGoods);
    grid->setAlignment(Qt::AlignLeft);
    grid->setHorizontalSpacing(20);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(tr("Kood"), ui->boxGoods), 0, 1);
    grid->addWidget(new QLabel(tr("Hind"), ui->boxGoods), 0, 2);
    grid->addWidget(new QLabel(m_quantityMode ? tr("Kogus") : tr("Kinkekaardi #"), ui->boxGoods), 0, 3);
    int row = 1;
    for (const QString &code : codes) {
        // Codes that are not in the price list are passed over and take no grid row, since `row`
        // grows only at the end of the loop.
        if (!priceListCodeExists(code))
            continue;
        // The clinic may limit its service codes by prefix. With the prefixes "K,T" a code "K01"
        // is offered and "A5" is not; an empty list sets no limit.
        if (!prefixes.isEmpty()
            && std::none_of(prefixes.cbegin(), prefixes.cend(), [&code](const QString &p) { return code.startsWith(p); }))
            continue;
        auto *box = new QCheckBox(ui->boxGoods);
        box->setObjectName(QStringLiteral("goods_") + code);
        box->setChecked(code == m_payment.parameter(QStringLiteral("gcode")));
        const qint64 cents = Money::toCents(QLocale::c().toDouble(priceText(code)));
        grid->addWidget(box, row, 0);
        grid->addWidget(new QLabel(code, ui->boxGoods), row, 1);
        grid->addWidget(new QLabel(Money::text(cents), ui->boxGoods), row, 2);
        m_goodsGroup->addButton(box, int(cents));
        QWidget *input = nullptr;
        if (m_quantityMode) {
            auto *spin = new QSpinBox(ui->boxGoods);
            // The range is set before the signal is connected, so the step from the spin box's
            // initial 0 to 1 does not reach the handler. A ticked row therefore has a quantity of
            // at least 1.
            spin->setRange(1, 10000);
            // Only a ticked code is in m_selection, so a change in any other row neither adds the
            // code nor touches the total.
            connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), this, [this, code](int value) {
                if (!m_selection.contains(code))
                    return;
                m_selection.insert(code, value);
                updateTotal();
            });
            input = spin;
        } else {
            auto *edit = new QLineEdit(ui->boxGoods);
            // Typing a card number updates the selection but not the total, because a numbered
            // card is one piece whatever its number.
            connect(edit, &QLineEdit::textChanged, this, [this, code](const QString &text) {
                if (m_selection.contains(code))
                    m_selection.insert(code, text.trimmed());
            });
            input = edit;
        }
        // rowToggled() finds the input again by this name, so the two prefixes must stay the same.
        input->setObjectName(QStringLiteral("input_") + code);
        input->setEnabled(box->isChecked());
        grid->addWidget(input, row, 3);
        // Listens to clicked and not toggled, so only the user's own tick runs rowToggled();
        // setChecked() from code does not.
        connect(box, &QCheckBox::clicked, this, [this, code](bool ticked) { rowToggled(code, ticked); });
        ++row;
    }
}

// Adds the row's code to m_selection, or removes it, and recounts. Just one of `spin` and `edit`
// is found, depending on the mode the row was built in, and that decides whether an int or a text
// is stored.
void GiftCardDialog::rowToggled(const QString &code, bool ticked)
{
    auto *spin = ui->boxGoods->findChild<QSpinBox *>(QStringLiteral("input_") + code);
    auto *edit = ui->boxGoods->findChild<QLineEdit *>(QStringLiteral("input_") + code);
    if (!ticked) {
        if (spin)
            spin->setEnabled(false);
        if (edit) {
            edit->setEnabled(false);
            // An unticked row loses its card number, so ticking it again starts from an empty
            // field. A spin box keeps its quantity and gives it back.
            edit->clear();
        }
        m_selection.remove(code);
    } else if (spin) {
        spin->setEnabled(true);
        m_selection.insert(code, spin->value());
    } else if (edit) {
        edit->setEnabled(true);
        m_selection.insert(code, edit->text().trimmed());
    }
    updateTotal();
}

// Adds up the selection in cents with prices looked up afresh. A price of 25.00 with quantity 3
// adds 7500.
qint64 GiftCardDialog::selectionTotal() const
{
    qint64 total = 0;
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it) {
        const qint64 price = Money::toCents(QLocale::c().toDouble(priceText(it.key())));
        // The stored type decides: an int is a quantity, a text is a card number. Converting the
        // text to a number instead would make card "12" count as twelve cards.
        const qint64 quantity = it.value().type() == QVariant::Int ? it.value().toInt() : 1;
        total += price * quantity;
    }
    return total;
}

// Puts the whole total on the first payment part and clears the second, so a split typed earlier
// is lost whenever the selection changes.
void GiftCardDialog::updateTotal()
{
    const QString total = Money::text(selectionTotal());
    ui->paymentAmount->setText(total);
    ui->patientAmount->setText(total);
    ui->patientAmount_2->clear();
}

// Stops at the first ticked code without a number and names it in the warning. In quantity mode no
// numbers are typed, so there is nothing to check.
bool GiftCardDialog::cardNumbersFilled()
{
    if (m_quantityMode)
        return true;
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it) {
        if (it.value().toString().isEmpty()) {
            Notifier::warning(this, tr("Kinkekaardi salvestamine"),
                              tr("Kinkekaardi ( %1 ) numbri väli peab olema täidetud!").arg(it.key()));
            return false;
        }
    }
    return true;
}

// 0 means that no clinic is chosen, as an invalid key converts to 0; the save checks rely on that.
quint16 GiftCardDialog::chosenClinic() const
{
    return quint16(giftComboKey(ui->clinicName).toUInt());
}

void GiftCardDialog::setPatient(const Data::Patient &p)
{
    m_patient = p;
    ui->editName->setText(p.fullName(true));
}

// Offers transfer only to a recipient other than the firm's own and saving with e-mail only to one
// who has an address. The name on the card is replaced each time by the new recipient's.
void GiftCardDialog::setBillPatient(const Data::Patient &p)
{
    ui->methodTransfer->setVisible(quint32(p.id()) != m_billsPatient);
    ui->btnSaveEmail->setVisible(!p.email().isEmpty());
    ui->editName->setText(p.fullName(true));
}

// With a sale of 50.00, typing 30 offers 20.00 as the second part; typing 50 or more empties it.
// textEdited fires only for the user's typing, so the setText() in updateTotal() does not come
// through here.
void GiftCardDialog::on_patientAmount_textEdited(const QString &text)
{
    // The second part offers what the first leaves of the sale.
    const qint64 rest = giftDialogCents(ui->paymentAmount->text()) - giftDialogCents(text);
    ui->patientAmount_2->setText(rest > 0 ? Money::text(rest) : QString());
}

// Checks a sale in bills mode and hands back its clinic. `clinic` is ready for use only when the
// result is true, since it is also assigned before the licence check can fail.
bool GiftCardDialog::checkBillSale(Data::Clinic &clinic)
{
    if (m_methodGroup->checkedId() < 0) {
        Notifier::warning(this, tr("Arve tasumine"), tr("Ühtegi makseviisi ei ole valitud."));
        return false;
    }
    const quint16 clinicId = chosenClinic();
    if (clinicId == 0) {
        Notifier::warning(this, tr("Makse salvestamine"), tr("Kliinik peab olema valitud."));
        ui->clinicName->setFocus();
        return false;
    }
    if (giftDialogCents(ui->paymentAmount->text()) <= 0) {
        Notifier::warning(this, tr("Kinkekaardi salvestamine"), tr("Summa puudub või on vigane."));
        ui->paymentAmount->setFocus();
        return false;
    }
    clinic = ClinicListModel::clinic(clinicId);
    // A clinic without a licence number of its own uses the firm's. The number is put into this
    // copy, which saleBill() then places on the bill.
    if (clinic.licenceNo().isEmpty())
        clinic.setLicenceNo(Model::company().licenceNo());
    if (clinic.licenceNo().isEmpty()) {
        Notifier::warning(this, tr("Kinkekaardi salvestamine"), tr("Kliiniku tegevusloa number pole seadistatud."));
        return false;
    }
    return true;
}

// Makes the bill from the form and the selection without touching m_bill. It is a goods bill paid
// by the patient, already approved, and started and closed on the server's current day; only the
// pay date comes from the form.
Data::Bill GiftCardDialog::saleBill(const Data::Clinic &clinic) const
{
    const QDate today = Socket::dateTime().date();
    const double amount = double(giftDialogCents(ui->paymentAmount->text())) / 100.0;
    Data::Bill bill;
    bill.setAction(Data::BillNewAction);
    bill.setPayor(Data::Bill::PatientPayor);
    bill.setType(Data::Bill::GoodsBill);
    bill.setStatus(Data::BillStatus(0, Data::BillApproved));
    bill.setPatient(ui->selectBillPatient->patient());
    bill.setAppType("0");
    bill.setCompanyRegNo(clinic.hasRegNoAndLicenceNo() ? clinic.regNo() : Model::company().regNo());
    bill.setClinic(clinic);
    bill.setBillPrefix(billNumberPrefix(quint16(clinic.id())));
    bill.setBillSum(amount);
    bill.setBillPatientPaid(amount);
    bill.setBillStarted(today);
    bill.setBillClosed(today);
    bill.setPayDate(ui->paymentDate->date());
    bill.setDoctor(Socket::user());
    Data::StringMap parameters = bill.parameters();
    parameters.insert(QStringLiteral("name"), ui->editName->text());
    bill.setParameters(parameters);
    Data::BillRowList rows;
    quint8 order = 0;
    for (auto it = m_selection.cbegin(); it != m_selection.cend(); ++it) {
        Data::BillRow row;
        row.setRowOrder(order++);
        row.setServiceCode(it.key().toUtf8());
        row.setServiceDesc(Model::priceListItemName(it.key()));
        // Same rule as in selectionTotal(): an int is the quantity, a card number means one piece.
        row.setAmount(it.value().type() == QVariant::Int ? it.value().toInt() : 1);
        row.setPrice(QLocale::c().toDouble(priceText(it.key())));
        row.setVisitID("0");
        row.setVisitDate(today);
        rows << row;
    }
    bill.setRows(rows);
    return bill;
}

// The sale's bill goes the road of every bill: without an answer it is learned under its first
// request id, never taken from the recipient's bills alike (another workstation's sale to the
// same recipient is not this one's).
bool GiftCardDialog::storeSaleBill(const Data::Clinic &clinic)
{
    const Data::Bill bill = saleBill(clinic);
    const QString title = tr("Kinkekaardi müümine");
    // Works on a copy that starts from the bill known so far, while m_billStore lives in the
    // dialog and so carries over from one attempt to the next.
    Data::Bill made = *m_bill;
    const BillChanges::Outcome outcome = BillPageSave::store(this, bill, BillChanges::ConfirmTimeoutMs, m_billStore, made,
                                                             nullptr, title);
    // A bill learned stays the sale's, also when the change after it was refused.
    *m_bill = made;
    if (outcome != BillChanges::Outcome::Stored)
        return false;
    // A stored outcome without a bill id counts as a failure, because a zero id is how
    // on_btnSave_clicked() sees that the sale still lacks its bill.
    if (made.billId() == 0) {
        Notifier::warning(this, title, tr("Kinkekaardi müümisel tekkis tõrge."));
        return false;
    }
    return true;
}

// Takes a bills mode sale through check, bill and payment. A second click after the bill is stored
// finds its id and goes straight to pay(), so the sale does not get another bill. m_sendEmail is
// cleared on every way out; otherwise a later plain save would still count as one with e-mail.
void GiftCardDialog::on_btnSave_clicked()
{
    Data::Clinic clinic;
    if (!checkBillSale(clinic)) {
        m_sendEmail = false;
        return;
    }
    // The goods stay locked even when storing fails, so a repeated attempt sells the same
    // selection.
    ui->boxGoods->setEnabled(false);
    if (m_bill->billId() == 0) {
        // One bill per sale: the buttons wait for its store.
        ui->btnSave->setEnabled(false);
        ui->btnSaveEmail->setEnabled(false);
        const bool stored = storeSaleBill(clinic);
        ui->btnSave->setEnabled(true);
        ui->btnSaveEmail->setEnabled(true);
        if (!stored) {
            m_sendEmail = false;
            return;
        }
    }
    pay();
    m_sendEmail = false;
}

void GiftCardDialog::on_btnSaveEmail_clicked()
{
    // The flag must be set before the shared save runs, which reads the form and clears the flag
    // itself.
    m_sendEmail = true;
    on_btnSave_clicked();
}

// Saves a card by the plain payment road. Clinic, payment type, amount and card numbers are
// checked before anything is locked, so a refused save leaves the form open for correction.
void GiftCardDialog::on_paymentSave_clicked(bool print)
{
    if (chosenClinic() == 0) {
        Notifier::warning(this, tr("Makse salvestamine"), tr("Kliinik peab olema valitud."));
        ui->clinicName->setFocus();
        return;
    }
    if (giftComboKey(ui->paymentType).toByteArray().isEmpty()) {
        Notifier::warning(this, tr("Makse salvestamine"), tr("Makseviis peab olema täidetud."));
        ui->paymentType->setFocus();
        return;
    }
    if (giftDialogCents(ui->paymentAmount->text()) <= 0) {
        Notifier::warning(this, tr("Kinkekaardi salvestamine"), tr("Summa puudub või on vigane."));
        ui->paymentAmount->setFocus();
        return;
    }
    if (!cardNumbersFilled())
        return;
    // Locks the form before saving, so what is typed cannot change under the save; the change
    // button is enabled as the way back to editing.
    for (QWidget *widget : {static_cast<QWidget *>(ui->editName), static_cast<QWidget *>(ui->clinicName),
                            static_cast<QWidget *>(ui->paymentType), static_cast<QWidget *>(ui->paymentDate),
                            static_cast<QWidget *>(ui->validDate), static_cast<QWidget *>(ui->paymentSave),
                            static_cast<QWidget *>(ui->checkNumber), static_cast<QWidget *>(ui->deskCombo),
                            static_cast<QWidget *>(ui->boxGoods)})
        widget->setEnabled(false);
    ui->paymentChange->setEnabled(true);
    saveGiftCards(print);
}

// Opens the fields again and turns itself off until the next save. It also enables the patient and
// user fields, which the save does not lock.
void GiftCardDialog::on_paymentChange_clicked()
{
    for (QWidget *widget : {static_cast<QWidget *>(ui->selectPatient), static_cast<QWidget *>(ui->editName),
                            static_cast<QWidget *>(ui->clinicName), static_cast<QWidget *>(ui->paymentType),
                            static_cast<QWidget *>(ui->paymentDate), static_cast<QWidget *>(ui->validDate),
                            static_cast<QWidget *>(ui->paymentSave), static_cast<QWidget *>(ui->checkNumber),
                            static_cast<QWidget *>(ui->deskCombo), static_cast<QWidget *>(ui->selectUserOut),
                            static_cast<QWidget *>(ui->boxGoods)})
        widget->setEnabled(true);
    ui->paymentChange->setEnabled(false);
}

// Deletes the card after a question that defaults to No. Sending the deletion proves nothing by
// itself, so the card is read again by its id: an empty list means it is gone, a returned card
// means it was not confirmed deleted, and a failed read leaves the matter open. Only the first
// outcome closes the window.
void GiftCardDialog::on_paymentDelete_clicked()
{
    if (Questions::ask(this, tr("Kinkekaardi kustutamine"), tr("Olete kindel, et soovite selle kinkekaardi kustutada?"),
                       QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // The delete action is put on a copy, so m_payment stays as it was if any later step fails.
    Data::BillPayment deleted = m_payment;
    deleted.setAction(Data::PaymentDeletedAction);
    Socket *socket = Socket::instance();
    if (!socket || !socket->write(Data::Response(Data::BillPaymentListType, QVariant::fromValue(Data::BillPaymentList{deleted}),
                                                 QString())
                                      .toVariant())) {
        Notifier::warning(this, tr("Kinkekaardi kustutamine"), tr("Ühendus serveriga puudub, kinkekaarti ei kustutatud."));
        return;
    }
    // Done only when the server no longer lists it (it refuses what the user may not delete).
    Data::Request reread(Data::BillPaymentListType, Data::NoAction, QVariant(), QString());
    reread.setParameter(QStringLiteral("paymentId"), QVariant(uint(m_payment.paymentId())));
    const Data::Response answer = socket->call(this, reread, 5000);
    // A re-read without an answer tells nothing: the card may be gone or not.
    if (answer.status() != Data::StatusSuccess) {
        Notifier::warning(this, tr("Kinkekaardi kustutamine"), BillChanges::unknownNotReadText(BillChanges::ReadAgain::GiftCards));
        return;
    }
    if (!answer.data().value<Data::BillPaymentList>().isEmpty()) {
        Notifier::warning(this, tr("Kinkekaardi kustutamine"), BillChanges::notConfirmedText());
        return;
    }
    // From here m_payment carries the delete action, set before refreshView is emitted so that a
    // listener finds the final state.
    m_payment = deleted;
    emit refreshView();
    close();
}

// Prints a stored card as it is, or saves a new one first. The save returns no result, so a
// nonzero payment id afterwards is the sign that it went through; if it is still 0, nothing is
// printed and the window stays open.
void GiftCardDialog::on_paymentPrint_clicked()
{
    if (!cardNumbersFilled())
        return;
    bool savedHere = false;
    if (m_payment.paymentId() == 0) {
        savedHere = true;
        on_paymentSave_clicked(true);
    }
    if (m_payment.paymentId() != 0) {
        // The print data goes into a copy, so the total and the list of card numbers do not end up
        // among the payment's own parameters.
        Data::BillPayment printed = m_payment;
        printed.setParameter(QStringLiteral("sumTotal"), Money::text(giftDialogCents(ui->paymentAmount->text())));
        // One sale can make several cards; their keys are joined with commas, as in "101,102", to
        // be printed together.
        if (!m_savedCards.isEmpty())
            printed.setParameter(QStringLiteral("reasons"), QStringList(m_savedCards.keys()).join(QLatin1Char(',')));
        if (Print *printer = Print::instance())
            printer->print(10, QVariant::fromValue(printed));
    }
    // Closes only after a sale saved by this click. Printing a card that was already stored leaves
    // the window open.
    if (savedHere && m_payment.paymentId() != 0) {
        emit refreshView();
        close();
    }
}
