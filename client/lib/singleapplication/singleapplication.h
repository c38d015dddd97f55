#pragma once

#include <QApplication>
#include <QByteArray>
#include <QFlags>

class SingleApplicationPrivate;

// A widgets application object of which only one runs per key (application names, program
// path and user). A later start says hello to the running one over a local socket and ends
// inside the constructor with exit code 0.
class SingleApplication : public QApplication
{
    Q_OBJECT

public:
    enum ModeFlag {
        PerUser = 1,
        AnnounceExtra = 4,
        IgnoreVersion = 8,
        IgnoreProgramPath = 16,
    };
    Q_DECLARE_FLAGS(Mode, ModeFlag)

    SingleApplication(int &argc, char *argv[], bool extraInstanceAllowed = false, Mode options = PerUser,
                      int timeout = 1000);
    ~SingleApplication() override;

    bool isFirstInstance() const;
    // 0 in the first instance, n in the n-th extra instance.
    int instanceNumber() const;

    // The name the process runs under: USERNAME, else USER, else the account's name.
    static QString userName();

signals:
    void instanceStarted();
    void receivedMessage(uint instanceId, const QByteArray &message);

private:
    SingleApplicationPrivate *d;
    friend class SingleApplicationPrivate;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(SingleApplication::Mode)
