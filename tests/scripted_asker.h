#pragma once

#include "services/asker.h"
#include "services/notice.h"

#include <functional>
#include <utility>
#include <vector>

// Installs itself as the asker while it lives, keeps every question asked and
// answers with the script (each question's default without one).
class ScriptedAsker final : public Asker {
public:
    using Script = std::function<int(const Question&)>;
    explicit ScriptedAsker(Script script = {})
        : m_script(std::move(script))
    {
        Ask::setAsker(this);
    }
    ~ScriptedAsker() override
    {
        if (&Ask::asker() == this)
            Ask::setAsker(nullptr);
    }
    ScriptedAsker(const ScriptedAsker&) = delete;
    ScriptedAsker& operator=(const ScriptedAsker&) = delete;

    void answerWith(Script script) { m_script = std::move(script); }
    int ask(const Question& question) override
    {
        questions.push_back(question);
        return m_script ? m_script(question) : Ask::DefaultAnswer(question.style);
    }

    std::vector<Question> questions;

private:
    Script m_script;
};

// Installed on a lower layer's hook while it lives, keeps every notice the
// layer hands over, and shows none.
class RecordedNotices final : public NoticeSink {
public:
    explicit RecordedNotices(NoticeHook& hook)
        : m_hook(hook)
    {
        m_hook.install(this);
    }
    ~RecordedNotices() override
    {
        if (m_hook.installed() == this)
            m_hook.install(nullptr);
    }
    RecordedNotices(const RecordedNotices&) = delete;
    RecordedNotices& operator=(const RecordedNotices&) = delete;

    void tell(const Notice& notice) override { notices.push_back(notice); }

    std::vector<Notice> notices;

private:
    NoticeHook& m_hook;
};

// Installed on a lower layer's hook while it lives, shows every notice
// through the asker, as the program does.
class AskedNotices final {
public:
    explicit AskedNotices(NoticeHook& hook)
        : m_hook(hook)
    {
        m_hook.install(&m_sink);
    }
    ~AskedNotices()
    {
        if (m_hook.installed() == &m_sink)
            m_hook.install(nullptr);
    }
    AskedNotices(const AskedNotices&) = delete;
    AskedNotices& operator=(const AskedNotices&) = delete;

private:
    NoticeHook& m_hook;
    AskingNoticeSink m_sink;
};
