/*
 * Static access to the application state held by the current world, so each world has its own
 * device facts, focus, frame rate and quit request. The setters only record values here for other
 * code to read.
 */
#include "platform/engine/Application.h"

#include "platform/engine/World.h"

namespace engine {

namespace {
Application& Current() {
    return World::Current().GetApplication();
}
}  // namespace

DeviceFacts& Application::Device() {
    return Current().m_device;
}
const std::string& Application::TemporaryCachePath() {
    return Current().m_device.temporaryCachePath;
}
const std::string& Application::PersistentDataPath() {
    return Current().m_device.persistentDataPath;
}
// Asks for the world through CurrentOrNull because having none is a valid answer here.
bool Application::IsPlaying() {
    return World::CurrentOrNull() != nullptr;
}
bool Application::IsFocused() {
    return Current().m_focused;
}
void Application::Quit() {
    Current().m_quitRequested = true;
}
bool Application::QuitRequested() {
    return Current().m_quitRequested;
}
void Application::OpenURL(std::string url) {
    auto& urls = Current().m_openedUrls;
    // Drops the oldest entry before adding, which keeps the list within its limit and in order of
    // opening.
    if (urls.size() >= kMaxOpenedUrls) urls.erase(urls.begin());
    urls.push_back(std::move(url));
}
const std::vector<std::string>& Application::OpenedURLs() {
    return Current().m_openedUrls;
}
int Application::TargetFrameRate() {
    return Current().m_targetFrameRate;
}
void Application::SetTargetFrameRate(int fps) {
    Current().m_targetFrameRate = fps;
}
bool Application::RunInBackground() {
    return Current().m_runInBackground;
}
void Application::SetRunInBackground(bool run) {
    Current().m_runInBackground = run;
}

}  // namespace engine
