#pragma once

#include <QObject>

// The print service: one per program run, made by the application. Bills, referrals, reports
// and schedules are printed through it.
class Print : public QObject
{
    Q_OBJECT

public:
    explicit Print(QObject *parent = nullptr);
};
