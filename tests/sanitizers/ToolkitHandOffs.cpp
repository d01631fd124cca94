// Linked first into every program of the thread-sanitizer run (scripts/sanitize-threads.cmake).
// The toolkit is not built with the sanitizer: the locks through which it hands an event or a
// pooled task from one thread to another are invisible to it, so every value handed over that way
// would look unsynchronised. This file tells the sanitizer about those hand-overs where the
// program's code calls the toolkit, so that tests/tsan.supp need hide only accesses made inside
// the toolkit itself, and a race in the program's code run by the event loop or the pool is
// reported like any other.
//
// Each entry point below takes the toolkit's symbol (the program's calls resolve to it, being
// linked into the program), notes the hand-over and calls the toolkit's own through dlsym.
// - Posting (events, queued calls, queued signals, single-shot timers, deleteLater) releases the
//   posting thread's writes; every event a thread's loop delivers then acquires them, as taking
//   the event from the toolkit's queue under its lock does.
// - A task given to a thread pool releases the caller's writes to the task; the task acquires them
//   when it starts and releases its own when it ends, which waiting for the pool acquires.
// - The last release of a shared pointer: the toolkit's and the uninstrumented libraries' objects
//   carry copies of the standard library's inline release whose lock-free check the sanitizer
//   does not see; this object's instrumented copy, linked first, is the one the linker keeps.
#include <QCoreApplication>
#include <QThreadPool>
#include <QTimer>

#include <dlfcn.h>
#include <sanitizer/tsan_interface.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// What the toolkit's event queues and its pools synchronise, as the sanitizer's sync objects.
char g_posted;
char g_pooledStart;
char g_pooledEnd;

template <typename Function> Function Toolkit(const char* symbol)
{
    void* found = dlsym(RTLD_NEXT, symbol);
    if (!found) {
        std::fprintf(stderr, "ToolkitHandOffs: the toolkit has no %s\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

bool AcquirePosted(void**)
{
    __tsan_acquire(&g_posted);
    return false; // the event goes on to its receiver
}

const bool g_eventsAcquire = QInternal::registerCallback(QInternal::EventNotifyCallback, AcquirePosted);

std::function<void()> Pooled(std::function<void()>* task)
{
    std::function<void()> pooled = [task = std::move(*task)] {
        __tsan_acquire(&g_pooledStart);
        task();
        __tsan_release(&g_pooledEnd);
    };
    __tsan_release(&g_pooledStart);
    return pooled;
}

// A queued call's slot object is shared by the caller and the event under the toolkit's own
// count, so whichever thread lets go last destroys the call and what it holds. This wrapper,
// handed to the toolkit in its place, releases what the call did once it ran and acquires it
// before the destruction, wherever that happens.
class HandedSlot : public QtPrivate::QSlotObjectBase {
public:
    explicit HandedSlot(QtPrivate::QSlotObjectBase* inner) : QSlotObjectBase(&Impl), m_inner(inner) {}

private:
    static void Impl(int which, QSlotObjectBase* self, QObject* receiver, void** args, bool* ret)
    {
        auto* handed = static_cast<HandedSlot*>(self);
        __tsan_acquire(&g_posted);
        switch (which) {
        case Call:
            handed->m_inner->call(receiver, args);
            __tsan_release(handed);
            break;
        case Destroy:
            __tsan_acquire(handed);
            handed->m_inner->destroyIfLastRef();
            delete handed;
            break;
        case Compare:
            if (ret)
                *ret = false;
            break;
        }
    }

    QtPrivate::QSlotObjectBase* m_inner;
};

// Names the emitted copy of the last-release code used, so that the compiler writes it here.
[[gnu::used]] void (std::_Sp_counted_base<__gnu_cxx::_S_atomic>::*const g_keepRelease)() noexcept =
    &std::_Sp_counted_base<__gnu_cxx::_S_atomic>::_M_release;

} // namespace

#define VOREL_TOOLKIT(name, symbol) name __asm__(symbol)

extern "C" {

void VOREL_TOOLKIT(PostEvent(QObject* receiver, QEvent* event, int priority),
                   "_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
void PostEvent(QObject* receiver, QEvent* event, int priority)
{
    static const auto real =
        Toolkit<void (*)(QObject*, QEvent*, int)>("_ZN16QCoreApplication9postEventEP7QObjectP6QEventi");
    __tsan_release(&g_posted);
    real(receiver, event, priority);
}

bool VOREL_TOOLKIT(InvokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type,
                                    void* ret),
                   "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
bool InvokeMethodImpl(QObject* object, QtPrivate::QSlotObjectBase* slot, Qt::ConnectionType type, void* ret)
{
    static const auto real = Toolkit<bool (*)(QObject*, QtPrivate::QSlotObjectBase*, Qt::ConnectionType, void*)>(
        "_ZN11QMetaObject16invokeMethodImplEP7QObjectPN9QtPrivate15QSlotObjectBaseEN2Qt14ConnectionTypeEPv");
    auto* handed = new HandedSlot(slot);
    __tsan_release(&g_posted);
    return real(object, handed, type, ret);
}

void VOREL_TOOLKIT(ActivateByMeta(QObject* sender, const QMetaObject* meta, int local, void** argv),
                   "_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
void ActivateByMeta(QObject* sender, const QMetaObject* meta, int local, void** argv)
{
    static const auto real =
        Toolkit<void (*)(QObject*, const QMetaObject*, int, void**)>("_ZN11QMetaObject8activateEP7QObjectPKS_iPPv");
    __tsan_release(&g_posted);
    real(sender, meta, local, argv);
}

void VOREL_TOOLKIT(ActivateByIndex(QObject* sender, int index, void** argv), "_ZN11QMetaObject8activateEP7QObjectiPPv");
void ActivateByIndex(QObject* sender, int index, void** argv)
{
    static const auto real = Toolkit<void (*)(QObject*, int, void**)>("_ZN11QMetaObject8activateEP7QObjectiPPv");
    __tsan_release(&g_posted);
    real(sender, index, argv);
}

void VOREL_TOOLKIT(ActivateByOffset(QObject* sender, int offset, int local, void** argv),
                   "_ZN11QMetaObject8activateEP7QObjectiiPPv");
void ActivateByOffset(QObject* sender, int offset, int local, void** argv)
{
    static const auto real = Toolkit<void (*)(QObject*, int, int, void**)>("_ZN11QMetaObject8activateEP7QObjectiiPPv");
    __tsan_release(&g_posted);
    real(sender, offset, local, argv);
}

void VOREL_TOOLKIT(SingleShot(int msec, Qt::TimerType type, const QObject* receiver, QtPrivate::QSlotObjectBase* slot),
                   "_ZN6QTimer14singleShotImplEiN2Qt9TimerTypeEPK7QObjectPN9QtPrivate15QSlotObjectBaseE");
void SingleShot(int msec, Qt::TimerType type, const QObject* receiver, QtPrivate::QSlotObjectBase* slot)
{
    static const auto real = Toolkit<void (*)(int, Qt::TimerType, const QObject*, QtPrivate::QSlotObjectBase*)>(
        "_ZN6QTimer14singleShotImplEiN2Qt9TimerTypeEPK7QObjectPN9QtPrivate15QSlotObjectBaseE");
    auto* handed = new HandedSlot(slot);
    __tsan_release(&g_posted);
    real(msec, type, receiver, handed);
}

void VOREL_TOOLKIT(DeleteLater(QObject* object), "_ZN7QObject11deleteLaterEv");
void DeleteLater(QObject* object)
{
    static const auto real = Toolkit<void (*)(QObject*)>("_ZN7QObject11deleteLaterEv");
    __tsan_release(&g_posted);
    real(object);
}

// A std::function argument is passed as the address of the caller's copy, which the caller
// destroys.
void VOREL_TOOLKIT(PoolStart(QThreadPool* pool, std::function<void()>* task, int priority),
                   "_ZN11QThreadPool5startESt8functionIFvvEEi");
void PoolStart(QThreadPool* pool, std::function<void()>* task, int priority)
{
    static const auto real =
        Toolkit<void (*)(QThreadPool*, std::function<void()>*, int)>("_ZN11QThreadPool5startESt8functionIFvvEEi");
    std::function<void()> pooled = Pooled(task);
    real(pool, &pooled, priority);
}

bool VOREL_TOOLKIT(PoolTryStart(QThreadPool* pool, std::function<void()>* task),
                   "_ZN11QThreadPool8tryStartESt8functionIFvvEE");
bool PoolTryStart(QThreadPool* pool, std::function<void()>* task)
{
    static const auto real =
        Toolkit<bool (*)(QThreadPool*, std::function<void()>*)>("_ZN11QThreadPool8tryStartESt8functionIFvvEE");
    std::function<void()> pooled = Pooled(task);
    return real(pool, &pooled);
}

bool VOREL_TOOLKIT(PoolWaitForDone(QThreadPool* pool, int msecs), "_ZN11QThreadPool11waitForDoneEi");
bool PoolWaitForDone(QThreadPool* pool, int msecs)
{
    static const auto real = Toolkit<bool (*)(QThreadPool*, int)>("_ZN11QThreadPool11waitForDoneEi");
    const bool done = real(pool, msecs);
    __tsan_acquire(&g_pooledEnd);
    return done;
}

// The pool's destructor waits for its tasks.
void VOREL_TOOLKIT(PoolDestroyed(QThreadPool* pool), "_ZN11QThreadPoolD1Ev");
void PoolDestroyed(QThreadPool* pool)
{
    static const auto real = Toolkit<void (*)(QThreadPool*)>("_ZN11QThreadPoolD1Ev");
    real(pool);
    __tsan_acquire(&g_pooledEnd);
}

void VOREL_TOOLKIT(PoolBaseDestroyed(QThreadPool* pool), "_ZN11QThreadPoolD2Ev");
void PoolBaseDestroyed(QThreadPool* pool)
{
    static const auto real = Toolkit<void (*)(QThreadPool*)>("_ZN11QThreadPoolD2Ev");
    real(pool);
    __tsan_acquire(&g_pooledEnd);
}

} // extern "C"
