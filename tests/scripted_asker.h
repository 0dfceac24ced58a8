#pragma once

#include "services/asker.h"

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
