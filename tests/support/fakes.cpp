/*
 * Holds the scripted dialog double and the wiring of the fake services. Each ScriptedDialogs
 * method except chooseColour first records its request, then takes the front of its own answer
 * queue. An empty queue adds a non-fatal gtest failure and returns a refusal (false or
 * std::nullopt). message is the exception: without a queued answer it fails only when
 * acceptMessages is false.
 */
#include "support/fakes.h"

#include <gtest/gtest.h>

namespace testing_support {

platform::Answer ScriptedDialogs::message(const platform::MessageRequest& request)
{
    messages.push_back(request);
    // A queued answer wins even when acceptMessages is set.
    if (!messageAnswers.empty()) {
        const platform::Answer answer = messageAnswers.front();
        messageAnswers.pop_front();
        return answer;
    }
    // ADD_FAILURE does not end the test, so a default answer is still returned.
    if (!acceptMessages)
        ADD_FAILURE() << "unexpected message box: " << request.text;
    return request.kind == platform::MessageKind::Confirmation ? platform::Answer::Cancel : platform::Answer::Ok;
}

bool ScriptedDialogs::question(const std::string& text)
{
    questions.push_back(text);
    // Unlike message, a question has no default answer.
    if (questionAnswers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text;
        return false;
    }
    const bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedDialogs::openFile(const platform::FileRequest& request)
{
    openRequests.push_back(request);
    if (openAnswers.empty()) {
        ADD_FAILURE() << "unexpected open dialog: " << request.filter;
        return std::nullopt;
    }
    // An answer queued as std::nullopt plays a cancelled dialog: the same value as the unscripted
    // path, but without a failure.
    auto answer = openAnswers.front();
    openAnswers.pop_front();
    return answer;
}

std::optional<std::string> ScriptedDialogs::saveFile(const platform::FileRequest& request)
{
    saveRequests.push_back(request);
    if (saveAnswers.empty()) {
        ADD_FAILURE() << "unexpected save dialog: " << request.filter;
        return std::nullopt;
    }
    auto answer = saveAnswers.front();
    saveAnswers.pop_front();
    return answer;
}

// Neither argument is looked at, and the call is not recorded.
std::optional<uint32_t> ScriptedDialogs::chooseColour(uint32_t, bool)
{
    if (colourAnswers.empty()) {
        ADD_FAILURE() << "unexpected colour dialog";
        return std::nullopt;
    }
    auto answer = colourAnswers.front();
    colourAnswers.pop_front();
    return answer;
}

std::vector<std::string> ScriptedDialogs::messageTexts() const
{
    std::vector<std::string> texts;
    for (const auto& m : messages)
        texts.push_back(m.text);
    return texts;
}

platform::Services FakeServices::services()
{
    // `random` is read when services() is called, so a test must set it before asking for the
    // services.
    platform::Random& chosen = random ? *random : seededRandom;
    return platform::Services{pump, chosen, clock, dialogs, dataErrors, help, shell, sound, screen};
}

} // namespace testing_support
