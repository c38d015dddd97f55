/*
 * Keeps one shared settings object that builds a clinic's context the first time it is asked for,
 * returns the same one afterwards, and holds the minimum-order values for later readers.
 */
#include "client/src/ordering/citosettings.h"
#include "client/src/link/socket.h"
#include "client/src/ordering/citocontext.h"

CitoSettings *CitoSettings::instance()
{
    static CitoSettings *settings = new CitoSettings;
    return settings;
}

CitoContext *CitoSettings::context(int clinicId)
{
    if (clinicId == 0)
        clinicId = int(Socket::clinic().id());
    // The reference points into the hash: a new id first gets a null entry, and the assignment
    // below fills it in place.
    CitoContext *&context = m_contexts[clinicId];
    if (!context)
        context = new CitoContext(clinicId);
    return context;
}

bool CitoSettings::isEnabled()
{
    return Socket::value("Cito/enabled", Data::FirmLevel, true).toBool();
}

void CitoSettings::setMinimumOrder(const QString &text, double sum, bool enforced)
{
    m_minimumOrderText = text;
    m_minimumOrderSum = sum;
    m_minimumOrderEnforced = enforced;
}

CitoTransientContext *CitoSettings::createTransientContext() const
{
    return new CitoTransientContext;
}
