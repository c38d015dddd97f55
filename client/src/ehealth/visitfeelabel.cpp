/*
 * Shows one patient's visit-fee figure in a label. load() checks the personal code, puts up a
 * waiting text, sends the query and writes the answer in when it comes. The query and the mapping
 * of its answer to text are static and touch no widget; only the last step, bound to this object,
 * does. A counter raised by each load ties an answer to the load that asked for it.
 */
#include "client/src/ehealth/visitfeelabel.h"

#include "ui_visitfeelabel.h"

#include "client/src/link/socket.h"
#include "client/src/patients/personalcode.h"
#include "data/stream/requesttype.h"

namespace {
const QString NoInformation = QStringLiteral("Info puudub");
}

VisitFeeLabel::VisitFeeLabel(QWidget *parent) : QWidget(parent), ui(new Ui::VisitFeeLabel)
{
    ui->setupUi(this);
}

VisitFeeLabel::~VisitFeeLabel()
{
    delete ui;
}

QString VisitFeeLabel::text() const
{
    return ui->label_visitFee->text();
}

void VisitFeeLabel::load(const Data::Patient &patient)
{
    // Raised before the code is checked, so that a patient without a usable code also makes an
    // earlier answer stale: load 1 is pending, load 2 shows "Info puudub", and the answer of load
    // 1 finds 1 != 2 and is dropped.
    const quint64 generation = ++m_generation;
    QByteArray code = patient.patientCode();
    const int nul = code.indexOf('\0');
    if (nul >= 0)
        code.truncate(nul);
    const QString text = QString::fromUtf8(code);
    if (!patient.est() || !isValidPersonalCode(text)) {
        ui->label_visitFee->setText(NoInformation);
        return;
    }
    ui->label_visitFee->setText(tr("Laadimine..."));
    queryVisitFee(text).then(this, [this, generation](const QString &shown) {
        if (generation == m_generation)
            ui->label_visitFee->setText(shown);
    });
}

Future<QString> VisitFeeLabel::queryVisitFee(const QString &code)
{
    Data::Request request(Data::VisitFeeQuery, QString());
    request.setParameter(QStringLiteral("patientCode"), QVariant(code));
    Socket *link = Socket::instance();
    if (!link)
        return Future<QString>::ready(NoInformation);
    // Touches only the answer: it may run on the watcher thread.
    return link->send(request, TimeoutMs).then([](const Data::Response &resp) { return visitFeeText(resp); });
}

QString VisitFeeLabel::visitFeeText(const Data::Response &resp)
{
    const QVariant fee = resp.parameter(QStringLiteral("maxFee"));
    if (resp.status() != Data::StatusSuccess || fee.isNull())
        return NoInformation;
    // Text such as "abc" leaves `whole` false, while "0" passes and shows "0 EUR"; -1 shows "-".
    bool whole = false;
    const qlonglong figure = fee.toLongLong(&whole);
    if (!whole)
        return NoInformation;
    return figure < 0 ? QStringLiteral("-") : QStringLiteral("%1 EUR").arg(figure);
}
