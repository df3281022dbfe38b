// One running window per user: the first start listens on a local socket named after the
// application title, in a folder only its user can enter; a later start finds it, asks it to
// come forward, and gives way.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include "model/host.h"

namespace lansong::qt {

// The socket's path for a title: in the user's runtime folder when there is one, else in
// "lansong-<user id>" under the temporary folder, made for the user alone (0700). Empty when no
// such folder can be had (it belongs to someone else, or is a link): the program then runs
// without the one-instance guard rather than talk through a folder another user controls.
QString instanceSocketName(const QString& title);

class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString socketName, QObject* parent = nullptr);

    // True when this process is now the running instance, or when there is no socket name to
    // guard with. False when another instance answered; it has been asked to come forward.
    bool claim();

signals:
    // A later start asked this instance to come forward.
    void forwardRequested();

private:
    QString socketName_;
    QLocalServer server_;
};

// The one-instance test of start-up: true when this start goes on; false after the running
// instance was asked to come forward and the refusal was shown.
bool claimOrGiveWay(SingleInstance& instance, Host& host);

}  // namespace lansong::qt
