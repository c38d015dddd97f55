/*
 * Adapts TerminalDialog to the CardTerminal interface and registers a factory for it, so that code
 * holding only a CardTerminal can run a reversal: set the STAN, start, call exec(), then read
 * transaction().
 */
#include "client/src/payments/terminalseam.h"

#include "client/src/bills/cardterminal.h"
#include "client/src/payments/terminaldialog.h"

namespace Payments {

namespace {

class TerminalWindow : public CardTerminal
{
public:
    // Building the dialog already sends the status request and waits for it, so isReady() and
    // errorText() can be asked straight away.
    explicit TerminalWindow(QWidget *parent) : m_dialog(parent) {}

    bool isReady() const override { return m_dialog.m_ready; }
    QString errorText() const override { return m_dialog.m_notReadyText; }
    void setTransactionStan(const QString &stan) override { m_dialog.setTransactionSTAN(stan); }
    void startReverseTransaction() override { m_dialog.startReverseTransaction(); }
    int exec() override { return m_dialog.exec(); }
    Data::Transaction transaction() const override { return m_dialog.m_transaction; }

private:
    TerminalDialog m_dialog;
};

} // namespace

void installCardTerminal()
{
    CardTerminal::setFactory([](QWidget *parent) -> std::unique_ptr<CardTerminal> {
        return std::make_unique<TerminalWindow>(parent);
    });
}

} // namespace Payments
