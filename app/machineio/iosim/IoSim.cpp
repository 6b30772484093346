// torvane-io-sim: a remote I/O module on Modbus TCP for tests and demos, built on libmodbus's
// server side. 256 coils (the station's outputs) and 256 discrete inputs (its triggers).
//
//   torvane-io-sim [--host ADDRESS] [--port PORT]   (PORT 0, the default: any free port)
//
// Standard output, one line each: "listening ADDRESS:PORT" once, then "coils 0xWORD" (coils
// 0..15) after every request that writes coils, "client connected" / "client gone".
// Standard input, one command a line: "input N 0|1" sets discrete input N, "mute 1" stops
// answering requests (a module that hangs), "mute 0" answers again, "quit" ends; so does the
// end of standard input.
#include <modbus/modbus.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>

namespace {

constexpr int kPoints = 256;

// A command line; false to end.
bool Command(const std::string& line, modbus_mapping_t* map, bool& muted) {
    std::istringstream in(line);
    std::string verb;
    in >> verb;
    if (verb == "quit")
        return false;
    int a = -1, b = -1;
    in >> a >> b;
    if (verb == "input" && a >= 0 && a < kPoints && (b == 0 || b == 1))
        map->tab_input_bits[a] = static_cast<std::uint8_t>(b);
    else if (verb == "mute" && (a == 0 || a == 1))
        muted = a == 1;
    else if (!verb.empty())
        std::fprintf(stderr, "torvane-io-sim: not understood: %s\n", line.c_str());
    return true;
}

unsigned CoilWord(const modbus_mapping_t* map) {
    unsigned word = 0;
    for (int i = 0; i < 16; ++i)
        word |= map->tab_bits[i] ? 1u << i : 0u;
    return word;
}

} // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    int port = 0;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--host") == 0)
            host = argv[i + 1];
        else if (std::strcmp(argv[i], "--port") == 0)
            port = std::atoi(argv[i + 1]);
    }
    setvbuf(stdout, nullptr, _IOLBF, 0);
    modbus_t* ctx = modbus_new_tcp(host.c_str(), port);
    modbus_mapping_t* map = modbus_mapping_new(kPoints, kPoints, 0, 0);
    if (!ctx || !map) {
        std::fprintf(stderr, "torvane-io-sim: %s\n", modbus_strerror(errno));
        return 1;
    }
    const int server = modbus_tcp_listen(ctx, 8);
    if (server < 0) {
        std::fprintf(stderr, "torvane-io-sim: cannot listen on %s:%d: %s\n", host.c_str(), port,
                     modbus_strerror(errno));
        return 1;
    }
    sockaddr_in bound{};
    socklen_t length = sizeof(bound);
    getsockname(server, reinterpret_cast<sockaddr*>(&bound), &length);
    std::printf("listening %s:%d\n", host.c_str(), ntohs(bound.sin_port));

    fd_set watched;
    FD_ZERO(&watched);
    FD_SET(server, &watched);
    FD_SET(STDIN_FILENO, &watched);
    int highest = server;
    bool muted = false;
    std::string pending;
    std::uint8_t query[MODBUS_TCP_MAX_ADU_LENGTH];
    for (;;) {
        fd_set ready = watched;
        if (select(highest + 1, &ready, nullptr, nullptr, nullptr) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int fd = 0; fd <= highest; ++fd) {
            if (!FD_ISSET(fd, &ready))
                continue;
            if (fd == STDIN_FILENO) {
                char buffer[512];
                const ssize_t n = read(fd, buffer, sizeof(buffer));
                if (n <= 0)
                    return 0;
                pending.append(buffer, static_cast<std::size_t>(n));
                for (auto end = pending.find('\n'); end != std::string::npos;
                     end = pending.find('\n')) {
                    const std::string line = pending.substr(0, end);
                    pending.erase(0, end + 1);
                    if (!Command(line, map, muted))
                        return 0;
                }
            } else if (fd == server) {
                const int client = accept(server, nullptr, nullptr);
                if (client < 0)
                    continue;
                FD_SET(client, &watched);
                if (client > highest)
                    highest = client;
                std::printf("client connected\n");
            } else {
                modbus_set_socket(ctx, fd);
                const int rc = modbus_receive(ctx, query);
                if (rc > 0) {
                    if (muted)
                        continue;
                    modbus_reply(ctx, query, rc, map);
                    const int function = query[modbus_get_header_length(ctx)];
                    if (function == 0x05 || function == 0x0F)
                        std::printf("coils 0x%04X\n", CoilWord(map));
                } else if (rc == -1) {
                    close(fd);
                    FD_CLR(fd, &watched);
                    std::printf("client gone\n");
                }
            }
        }
    }
    return 0;
}
