#pragma once
// Waiting for an external program (the print queue's submit program, ...) that takes as long as
// its work needs: on a loaded machine a program that is moving can take minutes, so only one that
// shows no sign of life for a while counts as hung.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

enum class ProcessEnd {
    Finished,   // it ended by itself; its exit status and code are the caller's to judge
    NotStarted, // it could not be started
    Hung,       // no sign of life for the stall limit: killed
};

// Starts program with args in p and waits until it ends. Signs of life, of the program and of the
// processes it started: output on either channel, CPU time, bytes read or written (files, pipes,
// sockets), and being runnable (a loaded machine keeps a moving program waiting for a CPU for
// seconds). One that shows none for stallMs is killed. What it wrote on its error channel goes to *errors.
ProcessEnd RunWhileAlive(QProcess& p, const QString& program, const QStringList& args, int stallMs, QByteArray* errors);
