// One running window per user, over a local socket (see single_instance.h).
#include "views/qt/single_instance.h"

#include <QFile>
#include <QLocalSocket>
#include <QTimer>
#include <memory>

#include "foundation/posix/instance_socket.h"
#include "model/startup.h"

namespace lansong::qt {
namespace {

constexpr int kAnswerMs = 2000;
// A connection that neither sends its message nor goes within this time is dropped.
constexpr int kMessageMs = 10000;
// What Qt buffers of a connection before it is read.
constexpr qint64 kReadBuffer = 64 * 1024;

}  // namespace

QString instanceSocketName(const QString& title) {
    return QFile::decodeName(
        QByteArray::fromStdString(instanceSocketPath(title.toUtf8().toStdString())));
}

SingleInstance::SingleInstance(QString socketName, QObject* parent)
    : QObject(parent), socketName_(std::move(socketName)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) takeConnection(socket);
    });
}

// A connection that closes having said nothing is a later start; one that sends a message is
// answered and closed.
void SingleInstance::takeConnection(QLocalSocket* socket) {
    socket->setReadBufferSize(kReadBuffer);
    auto reader = std::make_shared<ChannelMessageReader>();
    auto timedOut = std::make_shared<bool>(false);
    auto* limit = new QTimer(socket);
    limit->setSingleShot(true);
    connect(limit, &QTimer::timeout, socket, [socket, timedOut] {
        *timedOut = true;
        socket->abort();
    });
    limit->start(kMessageMs);
    const auto answer = [socket](IntakeAnswer word) {
        socket->write(QByteArray::fromStdString(std::string(answerWord(word)) + "\n"));
        socket->flush();
        socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, reader, answer] {
        if (reader->state() != ChannelMessageReader::State::incomplete) {
            socket->readAll();
            return;
        }
        const QByteArray bytes = socket->readAll();
        switch (reader->add(std::string_view(bytes.constData(), bytes.size()))) {
            case ChannelMessageReader::State::incomplete:
                return;
            case ChannelMessageReader::State::refused:
                answer(reader->refusal());
                return;
            case ChannelMessageReader::State::complete:
                answer(take_ ? take_(reader->lines()) : IntakeAnswer::notReady);
                return;
        }
    });
    connect(socket, &QLocalSocket::disconnected, socket, [this, socket, reader, timedOut] {
        if (reader->nothingCame() && !*timedOut) emit forwardRequested();
        socket->deleteLater();
    });
}

bool SingleInstance::claim() {
    if (socketName_.isEmpty()) return true;
    QLocalSocket probe;
    probe.connectToServer(socketName_);
    if (probe.waitForConnected(kAnswerMs)) {
        // The connection itself is the request; the running instance needs nothing more.
        probe.disconnectFromServer();
        return false;
    }
    // Nobody answers: a socket left by a program that crashed may still be in the way.
    QLocalServer::removeServer(socketName_);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    // A socket that can't be made leaves the program running without the one-instance guard.
    server_.listen(socketName_);
    return true;
}

bool claimOrGiveWay(SingleInstance& instance, Host& host) {
    return goOnOrGiveWay(instance.claim(), host);
}

}  // namespace lansong::qt
