#pragma once
// A fixed-length array field (the wire's array kind). It differs from a list (`std::vector`) only in
// decoding: a negative count is a failure for an array and an empty collection for a list.

#include <vector>

namespace VRAX::Engine::NetworkCommon {

template <class T>
class Array : public std::vector<T> {
public:
    using std::vector<T>::vector;
    Array() = default;
    explicit Array(std::vector<T> items) : std::vector<T>(std::move(items)) {}
};

}  // namespace VRAX::Engine::NetworkCommon
