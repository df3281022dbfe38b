#include "views/qt/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

#include "model/startup.h"

namespace lansong::qt {
namespace {

constexpr int kAnswerMs = 2000;
// sun_path holds 108 bytes; a longer path could not be listened on.
constexpr qsizetype kMaxSocketPath = 100;

// The folder at `path` exists, is a real folder of this user's and only this user can enter it:
// made so when missing, tightened when it is ours but looser.
bool makePrivateFolder(const QString& path) {
#if defined(Q_OS_UNIX)
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    // Opened without following a link, so that what is checked is what gets tightened.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat status {};
    const bool ours = ::fstat(fd, &status) == 0 && status.st_uid == ::geteuid();
    const bool onlyOurs = ours && ((status.st_mode & 07777) == 0700 || ::fchmod(fd, 0700) == 0);
    ::close(fd);
    return onlyOurs;
#else
    return QDir().mkpath(path);
#endif
}

QString userId() {
#if defined(Q_OS_UNIX)
    return QString::number(::geteuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

}  // namespace

QString instanceSocketName(const QString& title) {
    QString name = title;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir(runtime).exists()) {
        const QString path = runtime + QLatin1Char('/') + name;
        if (path.toUtf8().size() <= kMaxSocketPath) return path;
    }
    const QString folder = QDir::tempPath() + QStringLiteral("/lansong-") + userId();
    if (!makePrivateFolder(folder)) return {};
    // A title too long for a socket path still gets a socket: under a short name.
    for (const QString& path :
         {folder + QLatin1Char('/') + name, folder + QStringLiteral("/instance")}) {
        if (path.toUtf8().size() <= kMaxSocketPath) return path;
    }
    return {};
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
