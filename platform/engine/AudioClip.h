#pragma once
// A sound: a name, a length in seconds and, for sounds made in code, its samples (floats from -1
// to 1, interleaved by channel). A clip without samples is played by a real backend as a short
// tone of its own pitch, so that placeholder sounds can be heard.

#include <string>
#include <vector>

namespace engine {

struct AudioClip {
    std::string name;
    float length = 0;  // seconds
    int frequency = 44100;
    int channels = 1;
    std::vector<float> samples = {};
};

}  // namespace engine
