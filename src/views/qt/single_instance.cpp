#include "views/qt/single_instance.h"

#include <QDir>
#include <QLocalSocket>

#include "foundation/edge_encoding.h"

namespace lansong::qt {
namespace {

constexpr int kAnswerMs = 2000;
// sun_path holds 108 bytes; a longer path could not be listened on.
constexpr qsizetype kMaxSocketPath = 100;

}  // namespace

QString instanceSocketName(const QString& title) {
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        const QString path = runtime + QLatin1Char('/') + name;
        if (path.toUtf8().size() <= kMaxSocketPath) return path;
    }
    return name;
}

SingleInstance::SingleInstance(QString socketName, QObject* parent)
    : QObject(parent), socketName_(std::move(socketName)) {
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            socket->disconnectFromServer();
            emit forwardRequested();
        }
    });
}

bool SingleInstance::claim() {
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
    if (instance.claim()) return true;
    host.showMessage(GBK_TEXT("请不要重复打开《岚松采集器》！"), GBK_TEXT("岚松提醒您："));
    return false;
}

}  // namespace lansong::qt
