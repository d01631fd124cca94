#pragma once
// A part of the program built as a shared module beside it (bin/) and loaded on first use, so the
// libraries only that part needs (network transfers, the desktop's secret store, PDF rewriting)
// are not mapped at every start. A module exports one C function that hands out its interface
// object (static inside the module) for the interface version the caller was built with.

#include <QString>

#include <mutex>

class CProgramModule {
public:
    // fileName: the module's file ("vorel_online_http.so"); entry: the function it exports.
    CProgramModule(const char* fileName, const char* entry);
    CProgramModule(const CProgramModule&) = delete;
    CProgramModule& operator=(const CProgramModule&) = delete;

    // The entry function, loading the module on the first call (from any thread); null when the
    // module is missing or does not load, with the reason in Error(). A loaded module stays
    // loaded until the program ends: objects and threads it made may outlive every caller.
    void* Entry();
    QString Error();
    // True when the module's file is in one of the folders searched; loads nothing (update-UI).
    bool Present() const;

    // The interface object the module's entry (`Interface* entry(int version)`) hands out for the
    // version the caller was built with, `Interface::kVersion`; null when the module is missing,
    // does not load, or is of another version (its entry answers null), with the reason in `why`:
    // Error(), or `otherVersion` for a module of another version ("<file> is of another version"
    // when empty).
    template <class Interface> Interface* Open(QString* why = nullptr, const QString& otherVersion = QString())
    {
        auto entry = reinterpret_cast<Interface* (*)(int)>(Entry());
        Interface* made = entry ? entry(Interface::kVersion) : nullptr;
        if (!made && why)
            *why = !entry ? Error() : otherVersion.isEmpty() ? OtherVersion() : otherVersion;
        return made;
    }

    // The module's path: beside the program, in ../lib/vorelpdf/ of an installed program, or in
    // the bin/ folder of the build the program comes from; empty when in none of them.
    QString Locate() const;

private:
    void Load();
    QString OtherVersion() const;
    // The bin/ folder of the build this program comes from (platform/ProgramModuleBuildFolder.cpp).
    static QString BuildFolder();

    const char* m_fileName;
    const char* m_entryName;
    std::once_flag m_once;
    void* m_entry = nullptr;
    QString m_error;
};

// Marks a module's entry function: the one symbol a module shows the program.
#define VOREL_MODULE_ENTRY extern "C" __attribute__((visibility("default")))

// A module's side of its entry: its one `Implementation` object, made on the first call and kept
// until the program ends, for a caller built with the same `Interface::kVersion`; null for another.
template <class Interface, class Implementation> Interface* ModuleInterfaceFor(int version)
{
    static Implementation object;
    return version == Interface::kVersion ? &object : nullptr;
}
