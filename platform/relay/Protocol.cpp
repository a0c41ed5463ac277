/*
 * Names disconnect causes and cuts an incoming byte stream into frames. Append adds received bytes
 * to a buffer, and Next takes one frame per call from the read position the two share, so a caller
 * repeats Next until it returns false. A bad length sets an error that stops both for good.
 */
#include "platform/relay/Protocol.h"

namespace relay {

std::string_view DisconnectCauseName(DisconnectCause cause) noexcept {
    switch (cause) {
        case DisconnectCause::None:
            return "None";
        case DisconnectCause::ExceptionOnConnect:
            return "ExceptionOnConnect";
        case DisconnectCause::ServerTimeout:
            return "ServerTimeout";
        case DisconnectCause::ClientTimeout:
            return "ClientTimeout";
        case DisconnectCause::DisconnectByServerLogic:
            return "DisconnectByServerLogic";
        case DisconnectCause::InvalidAuthentication:
            return "InvalidAuthentication";
        case DisconnectCause::InvalidRegion:
            return "InvalidRegion";
        case DisconnectCause::MaxCcuReached:
            return "MaxCcuReached";
        case DisconnectCause::OperationNotAllowedInCurrentState:
            return "OperationNotAllowedInCurrentState";
        case DisconnectCause::DisconnectByClientLogic:
            return "DisconnectByClientLogic";
    }
    return "Unknown";
}

void FrameReader::Append(std::span<const uint8_t> bytes) {
    if (m_error) return;
    // Drop what was consumed before growing, so the buffer holds at most one frame and a partial one.
    if (m_pos > 0 && m_pos == m_buffer.size()) {
        m_buffer.clear();
        m_pos = 0;
    } else if (m_pos > 4096) {
        // A consumed prefix of up to 4096 bytes stays until the buffer is fully read, which saves
        // moving the unread tail on each call.
        m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(m_pos));
        m_pos = 0;
    }
    m_buffer.insert(m_buffer.end(), bytes.begin(), bytes.end());
}

bool FrameReader::Next(Frame& out) {
    if (m_error || m_buffer.size() - m_pos < 4) return false;
    uint32_t length = 0;
    for (int i = 0; i < 4; ++i)
        length |= static_cast<uint32_t>(m_buffer[m_pos + static_cast<size_t>(i)]) << (8 * i);
    // The length counts the type but not itself, so 2 means an empty body.
    if (length < 2 || length > WireLimits::MaxFrame) {
        m_error = true;
        return false;
    }
    // The read position has not moved yet, so the next call reads the same length again once more
    // bytes are in.
    if (m_buffer.size() - m_pos - 4 < length) return false;
    const uint8_t* p = m_buffer.data() + m_pos + 4;
    out.Type = static_cast<MessageType>(static_cast<uint16_t>(p[0] | (p[1] << 8)));
    out.Body.assign(p + 2, p + length);
    // A length of 10 gives 8 body bytes and advances 14.
    m_pos += 4 + length;
    return true;
}

}  // namespace relay
