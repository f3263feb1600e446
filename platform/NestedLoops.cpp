#include "platform/NestedLoops.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QScopedValueRollback>
#include <QTimer>

#include <deque>
#include <utility>

namespace platform {
namespace {

struct Waiting
{
    QPointer<QObject> owner;
    std::function<void()> completion;
};

int g_nOpen = 0;
std::deque<Waiting> g_waiting;
bool g_bDuePosted = false;
bool g_bRunning = false; // a completion runs from the queue: the next ones follow it, not inside it

// A popup that runs no loop of its own holds the completions all the same; its closing posts
// nothing, so they are looked at again this often while it is up.
constexpr int kPopupLookMs = 20;

// A menu opened with popup() rather than exec() (a line edit's own context menu, a combo box's
// list): its widget's code has returned, but the menu acts on that widget and its window once an
// entry is chosen.
bool PopupOpen()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) && QApplication::activePopupWidget();
}

void PostDue();

void RunDue()
{
    g_bDuePosted = false;
    if (g_bRunning)
        return;
    {
        const QScopedValueRollback running(g_bRunning, true);
        while (!NestedLoopOpen() && !g_waiting.empty()) {
            Waiting next = std::move(g_waiting.front());
            g_waiting.pop_front();
            if (next.owner)
                next.completion();
        }
    }
    if (g_nOpen == 0)
        PostDue();
}

void PostDue()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (g_bDuePosted || g_waiting.empty() || !app)
        return;
    g_bDuePosted = true;
    if (PopupOpen())
        QTimer::singleShot(kPopupLookMs, app, &RunDue);
    else
        QMetaObject::invokeMethod(app, &RunDue, Qt::QueuedConnection);
}

// A context menu event goes to its widget once more, inside a nested loop's scope: the widget's
// handler may run its menu with exec(), and that loop ends only when the handler returns.
class CWidgetContextMenus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::ContextMenu || m_bDelivering || !watched->isWidgetType())
            return false;
        {
            const CNestedLoop loop;
            const QScopedValueRollback delivering(m_bDelivering, true);
            QCoreApplication::sendEvent(watched, event);
        }
        // Taken: the delivery above went up the parents already, as far as the event was let go.
        event->accept();
        return true;
    }

private:
    bool m_bDelivering = false;
};

} // namespace

CNestedLoop::CNestedLoop()
{
    ++g_nOpen;
}

CNestedLoop::~CNestedLoop()
{
    if (--g_nOpen == 0)
        PostDue();
}

// A popup that runs no loop counts as well: the code that opened it has returned, but the menu
// acts on its widget and window once an entry is chosen.
bool NestedLoopOpen()
{
    return g_nOpen > 0 || PopupOpen();
}

void AfterNestedLoops(QObject *owner, std::function<void()> completion)
{
    if (!NestedLoopOpen() && g_waiting.empty() && !g_bRunning) {
        completion();
        return;
    }
    g_waiting.push_back({owner, std::move(completion)});
    if (g_nOpen == 0 && !g_bRunning)
        PostDue();
}

void CountWidgetContextMenus()
{
    // The filter goes with the application that holds it; a later application gets its own.
    static QPointer<QObject> s_pFilter;
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || s_pFilter)
        return;
    s_pFilter = new CWidgetContextMenus(app);
    app->installEventFilter(s_pFilter);
}

} // namespace platform
