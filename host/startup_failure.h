#pragma once

#include <QObject>
#include <QString>

#include <exception>

class QWidget;

namespace pellora::host {

// Writes why the start-up cannot go on as one line on standard error: reason, or what error says.
void printStartUpFailure(const QString& reason);
void printStartUpFailure(const std::exception_ptr& error);

// Ends a start-up that failed before the window was visible: the line above, then the event loop
// ends with status 1.
void endFailedStartUp(const std::exception_ptr& error);

// Qt's messages while pellora starts. From construction until the window first shows, a message Qt
// declares fatal ends the program with one line of pellora's own and status 1, in place of Qt's
// abort and its advice to reinstall. Until the QApplication exists, Qt's warnings are held back: if
// Qt cannot make it, the last of them, which says why, becomes part of that line.
class StartUpMessages : public QObject
{
public:
    StartUpMessages();
    ~StartUpMessages() override;
    StartUpMessages(const StartUpMessages&) = delete;
    StartUpMessages& operator=(const StartUpMessages&) = delete;

    // The QApplication exists: the held warnings are written, and later ones are no longer held.
    void applicationCreated();
    // Qt's own handling of its messages comes back when window first shows.
    void endWhenShown(QWidget& window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void end();

    bool ended_ = false;
};

} // namespace pellora::host
