#pragma once

#include <string>

namespace platform {

// Where a number box or a file line that did not convert is reported, with the
// 1-based position of the first bad character. The reader decides what to do next.
class DataErrorSink {
public:
    virtual ~DataErrorSink() = default;
    virtual void reportDataError(const std::string& text, int position) = 0;
};

} // namespace platform
