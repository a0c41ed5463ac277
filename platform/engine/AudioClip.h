#pragma once
// An audio clip reference: the name a backend loads it by and its length. Data only.

#include <string>

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0;  // seconds
    int channels = 1;
    int frequency = 44100;
};

}  // namespace engine
