#include "idcard/carddata.h"
#include "idcard/idmanager.h"
#include "tests/idcard/fakepcsc.h"

#include <QtTest>

#include <cstring>
#include <link.h>

namespace {

// Whether the process has loaded the TLS library (Qt loads it on its first certificate or socket).
bool tlsLibraryLoaded()
{
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *data) {
            if (info->dlpi_name && std::strstr(info->dlpi_name, "/libssl.so"))
                *static_cast<bool *>(data) = true;
            return 0;
        },
        &found);
    return found;
}

} // namespace

class TestCardRecord : public QObject
{
    Q_OBJECT

private slots:
    // The login window sets up the card manager before it is painted: that, and card records
    // without certificates, must not load the TLS library, whose start-up would delay the window.
    void recordsWithoutCertificatesLeaveTheTlsLibraryUnloaded()
    {
        if (tlsLibraryLoaded())
            QSKIP("this Qt loads the TLS library with the program");
        FakePcsc pcsc;
        IDManager manager(&pcsc);
        QVERIFY(manager.establishContext());
        CardData card;
        card.setKind(1);
        card.setField(CardData::Surname, QStringLiteral("Tamm"));
        card.setPinRetries(1, 3);
        const CardData copy = card;
        QVERIFY(!copy.isNull());
        QVERIFY(CardData().isNull());
        QVERIFY(CardData::none().isNull());
        QVERIFY(!tlsLibraryLoaded());

        // Asking for the certificate makes one: the probe sees the library then.
        QVERIFY(copy.authCertificate().isNull());
        QVERIFY(copy.signCertificate().isNull());
        QVERIFY(tlsLibraryLoaded());
    }
};

QTEST_GUILESS_MAIN(TestCardRecord)
#include "tst_cardrecord.moc"
