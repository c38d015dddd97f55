#pragma once

// The card-payment terminal as the bill views use it: made with a parent, it has asked the
// terminal for its status; a reversal names the transaction's STAN, runs modally and leaves its
// outcome in transaction(). The payments feature registers the real terminal dialog with
// setFactory; without one no terminal is reachable.

#include "client/src/kit/hooktable.h"
#include "data/records/transaction.h"

#include <functional>
#include <memory>

class QWidget;

class CardTerminal
{
public:
    virtual ~CardTerminal();

    virtual bool isReady() const = 0;
    // The text of a failed exchange; empty when none.
    virtual QString errorText() const = 0;
    virtual void setTransactionStan(const QString &stan) = 0;
    virtual void startReverseTransaction() = 0;
    // Runs until the reversal has ended.
    virtual int exec() = 0;
    virtual Data::Transaction transaction() const = 0;

    using Factory = std::function<std::unique_ptr<CardTerminal>(QWidget *parent)>;
    static void setFactory(const Factory &factory);
    // The terminal, or null when no terminal feature is registered.
    static std::unique_ptr<CardTerminal> open(QWidget *parent);
};
