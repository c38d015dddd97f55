#pragma once

// The support functions against the stand-in server: a signed-in link with the stand-in's
// support desk, and modal boxes answered by the test.

#include "client/src/app/modalbox.h"
#include "devserver/support.h"
#include "tests/support/linkfixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialog>
#include <QMessageBox>

// Answers every modal box with the button of the given text (or the first one of the accept
// or "yes" role) and records what was asked.
struct BoxAnswerer
{
    struct Asked
    {
        QString title;
        QString text;
        QStringList buttons;
        Qt::TextFormat format = Qt::AutoText;
        QString checkBox;
    };
    QList<Asked> asked;
    QString answer;       // the text of the button to press; empty: OK / Yes
    bool tickCheckBox = false;
    std::function<void(QMessageBox *)> inspect;

    BoxAnswerer()
    {
        ModalBox::setHook([this](QDialog *dialog) {
            auto *box = qobject_cast<QMessageBox *>(dialog);
            if (!box)
                return 0;
            Asked item{box->windowTitle(), box->text(), {}, box->textFormat(),
                       box->checkBox() ? box->checkBox()->text() : QString()};
            for (QAbstractButton *button : box->buttons())
                item.buttons << button->text();
            asked.append(item);
            if (inspect)
                inspect(box);
            if (tickCheckBox && box->checkBox())
                box->checkBox()->setChecked(true);
            QAbstractButton *chosen = nullptr;
            for (QAbstractButton *button : box->buttons()) {
                if (!answer.isEmpty() ? QString(button->text()).remove(QLatin1Char('&')) == QString(answer).remove(QLatin1Char('&'))
                                      : (box->buttonRole(button) == QMessageBox::AcceptRole
                                         || box->buttonRole(button) == QMessageBox::YesRole))
                    chosen = button;
            }
            if (!chosen && !box->buttons().isEmpty())
                chosen = box->buttons().first();
            if (chosen)
                chosen->click();
            return box->result();
        });
    }
    ~BoxAnswerer() { ModalBox::setHook(nullptr); }
};

// A link to the stand-in with its support desk, signed in as a user of the given level.
struct SupportLink : LinkFixture
{
    std::shared_ptr<SupportDesk> desk = std::make_shared<SupportDesk>();

    SupportLink()
    {
        auto shared = desk;
        server->run([shared](DevServer &server, Store &) { installSupport(server, shared); });
    }

    bool signIn(qint32 level = Data::User::DoctorLevel, const QByteArray &email = QByteArray(), quint32 id = 7,
                const QString &name = QStringLiteral("mari"))
    {
        server->run([=](DevServer &, Store &store) {
            Data::User user;
            user.setId(id);
            user.setUserName(name);
            user.setLevel(level);
            if (!email.isEmpty())
                user.setParam(QStringLiteral("email"), email);
            user.setFirstName(QStringLiteral("Mari"));
            user.setLastName(QStringLiteral("Maasikas"));
            store.addUser(user, QStringLiteral("zuvelo"));
        });
        if (!connect())
            return false;
        socket->loginWithPassword(name, "zuvelo");
        return waitFor([this] { return socket->isAuthorized() && host.user().id() != 0; });
    }

    // Reads the stand-in's desk on its own thread.
    SupportDesk deskCopy()
    {
        SupportDesk copy;
        auto shared = desk;
        server->run([&copy, shared](DevServer &, Store &) { copy = *shared; });
        return copy;
    }
    void changeDesk(const std::function<void(SupportDesk &)> &change)
    {
        auto shared = desk;
        server->run([change, shared](DevServer &, Store &) { change(*shared); });
    }
};
