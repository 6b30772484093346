/*
 * Hands out one shared link per endpoint and keeps a table of link states for display. m_links
 * holds weak pointers, so users decide how long a link lives, while m_states keeps its row after
 * the link is gone. Changes reported by a link's thread arrive queued in OnChanged, which updates
 * the row and passes it on.
 */
#include "ModbusLinks.h"

#include "ModbusLink.h"

CModbusLinks& CModbusLinks::Instance() {
    // Made at the first call, which must come from the GUI thread: queued changes are delivered to
    // the thread the object was created on.
    static CModbusLinks links;
    return links;
}

std::shared_ptr<CModbusLink> CModbusLinks::Link(const SModbusEndpoint& endpoint) {
    const auto found = m_links.find(endpoint.Text());
    // An entry whose link has died locks to null and falls through, so the link is made again with
    // settings read afresh.
    if (found != m_links.end())
        if (std::shared_ptr<CModbusLink> link = found->second.lock())
            return link;
    return Link(endpoint, ReadModbusSettings());
}

std::shared_ptr<CModbusLink> CModbusLinks::Link(const SModbusEndpoint& endpoint,
                                                const SModbusSettings& settings) {
    const std::string key = endpoint.Text();
    // On first use operator[] adds an empty weak pointer, which locks to null just like a dead
    // one.
    if (std::shared_ptr<CModbusLink> link = m_links[key].lock())
        return link;
    auto link = std::make_shared<CModbusLink>(endpoint, settings);
    const QString name = QString::fromStdString(key);
    // Queued: the link's thread emits, the states change on the GUI thread.
    connect(link.get(), &CModbusLink::LinkChanged, this,
            [this, name](bool connected, qint64 sinceMs) { OnChanged(name, connected, sinceMs); });
    m_links[key] = link;
    bool listed = false;
    for (const SModbusLinkState& state : m_states)
        listed = listed || state.strEndpoint == name;
    // The old row is reset in place, which keeps one row per endpoint and its position.
    if (listed) // a link made again starts unknown
        for (SModbusLinkState& state : m_states)
            if (state.strEndpoint == name)
                state = {name, false, false, 0};
    if (!listed)
        m_states.push_back({name, false, false, 0});
    return link;
}

void CModbusLinks::OnChanged(const QString& endpoint, bool connected, qint64 sinceMs) {
    for (SModbusLinkState& state : m_states) {
        if (state.strEndpoint != endpoint)
            continue;
        // bKnown turns true with the first report, whether the attempt succeeded or failed.
        state = {endpoint, true, connected, sinceMs};
        emit LinkChanged(state);
    }
}

std::vector<SModbusLinkState> CModbusLinks::States() const {
    std::vector<SModbusLinkState> states;
    for (const SModbusLinkState& state : m_states) {
        const auto found = m_links.find(state.strEndpoint.toStdString());
        // Rows of links that nobody holds any more are left out here rather than erased.
        if (found != m_links.end() && !found->second.expired())
            states.push_back(state);
    }
    return states;
}
