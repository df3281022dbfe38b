// One running window per user: the first start listens on a local socket named after the
// application title, in a folder only its user can enter; a later start finds it, asks it to
// come forward, and gives way. The browser's host hands it lines the same way
// (model/instance_message.h).
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "model/host.h"
#include "model/instance_message.h"

namespace lansong::qt {

// The socket's path for a title (see foundation/posix/instance_socket.h); empty when there is
// none to be had: the program then runs without the one-instance guard.
QString instanceSocketName(const QString& title);

// What the window does with lines that arrive, on the GUI thread.
using LineTaker = std::function<IntakeAnswer(const std::vector<std::string>& lines)>;

class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString socketName, QObject* parent = nullptr);

    // True when this process is now the running instance, or when there is no socket name to
    // guard with. False when another instance answered; it has been asked to come forward.
    bool claim();
    // Until it is set, lines are answered "not ready", and the host tries again.
    void setLineTaker(LineTaker take) { take_ = std::move(take); }

signals:
    // A later start asked this instance to come forward.
    void forwardRequested();

private:
    void takeConnection(class QLocalSocket* socket);

    QString socketName_;
    QLocalServer server_;
    LineTaker take_;
};

// The one-instance test of start-up: true when this start goes on; false after the running
// instance was asked to come forward and the refusal was shown.
bool claimOrGiveWay(SingleInstance& instance, Host& host);

}  // namespace lansong::qt
