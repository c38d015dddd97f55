#include "client/src/messaging/smsmodel.h"

QString SMSModel::statusText(int code)
{
    switch (code) {
    case 11: return tr("Sõnum on liiga pikk");
    case 13: return tr("Vigane telefoninumber");
    case 14: return tr("Vigane saatja");
    case 15:
    case 16: return tr("Saatja ei ole registreeritud");
    case 99: return tr("Saatmisel");
    case 402: return tr("Aegunud");
    case 403: return tr("Saadetud");
    case 404: return tr("Kohale toimetatud");
    case 405:
    case 406: return tr("Ebaõnnestus");
    case 407: return tr("Vigane number");
    case 409:
    case 999: return tr("Tehniline viga");
    default: return tr("Teadmata");
    }
}
