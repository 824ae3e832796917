#pragma once

// The parts of the explorer benchmark: each source file registers its part, and main runs them in
// registration order after the application is up. Argument 1, when given, is the largest size a
// part measures.

#include <functional>
#include <vector>

namespace explorerbench {

using TPart = std::function<void(int largest)>;

inline std::vector<TPart>& Parts()
{
    static std::vector<TPart> parts;
    return parts;
}

struct Register {
    explicit Register(TPart part) { Parts().push_back(std::move(part)); }
};

}  // namespace explorerbench
