#pragma once

#include <QHash>
#include <QString>

class CitoContext;
class CitoTransientContext;

// The process-wide side of ordering: one context per clinic (so every ordering window of a
// clinic shares its caches), the firm's switch and the supplier's minimum-order rule.
class CitoSettings
{
public:
    static CitoSettings *instance();

    // 0 means the clinic the session works in. Never null; kept for the rest of the run.
    CitoContext *context(int clinicId = 0);
    // The firm's switch `Cito/enabled` (default on).
    static bool isEnabled();

    void setMinimumOrder(const QString &text, double sum, bool enforced);
    QString minimumOrderText() const { return m_minimumOrderText; }
    double minimumOrderSum() const { return m_minimumOrderSum; }
    bool minimumOrderEnforced() const { return m_minimumOrderEnforced; }

    // A new context owned by the caller.
    CitoTransientContext *createTransientContext() const;

private:
    CitoSettings() = default;

    QHash<int, CitoContext *> m_contexts;
    QString m_minimumOrderText;
    double m_minimumOrderSum = 0;
    bool m_minimumOrderEnforced = false;
};
