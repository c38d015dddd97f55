#include "devserver/answerwords.h"

#include "devserver/server.h"

#include <QByteArray>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

void obeyAnswerWord(DevServer &server, const QByteArray &line)
{
    const QList<QByteArray> words = line.simplified().split(' ');
    bool number = false;
    const int type = words.value(1).toInt(&number);
    if (words.size() == 2 && words.first() == "keep" && number) {
        server.keepNextAnswer(type);
        std::printf("keeping %d\n", type);
    } else if (words == QList<QByteArray>{"send"}) {
        server.sendKeptAnswers();
        std::printf("sent\n");
    } else {
        std::printf("unknown word: %s\n", line.constData());
    }
    std::fflush(stdout);
}

} // namespace

void takeAnswerWords(DevServer &server)
{
    auto *input = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &server);
    auto pending = std::make_shared<QByteArray>();
    QObject::connect(input, &QSocketNotifier::activated, &server, [&server, input, pending] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // The walk has gone: nothing more will come.
        if (got <= 0) {
            input->setEnabled(false);
            return;
        }
        pending->append(buffer, int(got));
        for (int end = pending->indexOf('\n'); end >= 0; end = pending->indexOf('\n')) {
            const QByteArray line = pending->left(end);
            pending->remove(0, end + 1);
            obeyAnswerWord(server, line);
        }
    });
}
