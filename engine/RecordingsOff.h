#pragma once
// Calls a document's page recordings off for as long as it lives, then lets them record again.
// `Holder` is anything with CallOffRecordings and ResumeRecordings: the engine's document for
// callers, the document's lock inside the engine. Nothing happens for null.

template <class Holder> class RecordingsOff {
public:
    explicit RecordingsOff(Holder* holder) : m_holder(holder)
    {
        if (m_holder)
            m_holder->CallOffRecordings();
    }
    ~RecordingsOff()
    {
        if (m_holder)
            m_holder->ResumeRecordings();
    }
    RecordingsOff(const RecordingsOff&) = delete;
    RecordingsOff& operator=(const RecordingsOff&) = delete;

private:
    Holder* m_holder;
};
