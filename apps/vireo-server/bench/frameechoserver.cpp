// The floor for the request-path benchmark: a bare Asio TCP server that cuts the stream into
// frames as the channels do and answers each request with a fixed frame, so that what it costs
// is sockets and framing alone. No service, no Qt.
//
//   frame_echo_server --port P --answer TYPE=HEX [--answer TYPE=HEX ...]
//
// A request whose type has an answer gets that frame (HEX: the whole frame, header included);
// other requests get nothing. Listens on 127.0.0.1 until SIGINT or SIGTERM.

#include <array>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <orlacentralcontrolwire/frame.h>
#include <asio/buffer.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/signal_set.hpp>
#include <asio/write.hpp>

namespace {

namespace wire = orla::centralcontrol::wire;
using asio::ip::tcp;
using Answers = std::map<uint16_t, std::string>;

std::optional<std::string> fromHex(const std::string& hex) {
    if (hex.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string bytes;
    for (std::size_t at = 0; at < hex.size(); at += 2) {
        unsigned value = 0;
        if (std::sscanf(hex.c_str() + at, "%2x", &value) != 1) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>(value));
    }
    return bytes;
}

class Connection : public std::enable_shared_from_this<Connection> {
public:
    Connection(tcp::socket socket, const Answers& answers)
        : _socket(std::move(socket)), _answers(answers) {}

    void read() {
        _socket.async_read_some(
            asio::buffer(_chunk),
            [self = shared_from_this()](const asio::error_code& ec, std::size_t n) {
                if (!ec) {
                    self->answer(n);
                }
            });
    }

private:
    // Answers every whole frame received so far, then reads on once the answers are out.
    void answer(std::size_t received) {
        _pending.append(_chunk.data(), received);
        _out.clear();
        const wire::ByteView all(_pending);
        std::size_t used = 0;
        for (;;) {
            const wire::ByteView rest(all.data() + used, all.size() - used);
            const auto unit = wire::unitSize(rest);
            if (!unit) {
                break;
            }
            if (const auto it = _answers.find(wire::FrameHeader::read(rest)->type);
                it != _answers.end()) {
                _out += it->second;
            }
            used += *unit;
        }
        _pending.erase(0, used);
        if (_out.empty()) {
            read();
            return;
        }
        asio::async_write(_socket, asio::buffer(_out),
                          [self = shared_from_this()](const asio::error_code& ec, std::size_t) {
                              if (!ec) {
                                  self->read();
                              }
                          });
    }

    tcp::socket _socket;
    const Answers& _answers;
    std::array<char, 16 * 1024> _chunk{};
    std::string _pending;
    std::string _out;
};

void accept(tcp::acceptor& acceptor, const Answers& answers) {
    acceptor.async_accept([&acceptor, &answers](const asio::error_code& ec, tcp::socket socket) {
        if (ec) {
            return;
        }
        // As the channel does: small answers must not wait for Nagle.
        asio::error_code ignored;
        socket.set_option(tcp::no_delay(true), ignored);
        std::make_shared<Connection>(std::move(socket), answers)->read();
        accept(acceptor, answers);
    });
}

}  // namespace

std::optional<Answers> parseAnswers(int argc, char** argv, uint16_t& port) {
    Answers answers;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        const std::string value = argv[i + 1];
        const auto equals = value.find('=');
        if (option == "--port") {
            port = static_cast<uint16_t>(std::stoul(value));
            continue;
        }
        const auto frame =
            equals == std::string::npos ? std::nullopt : fromHex(value.substr(equals + 1));
        if (option != "--answer" || !frame) {
            return std::nullopt;
        }
        answers[static_cast<uint16_t>(std::stoul(value.substr(0, equals)))] = *frame;
    }
    return answers;
}

int main(int argc, char** argv) {
    try {
        uint16_t port = 0;
        const auto answers = parseAnswers(argc, argv, port);
        if (!answers || argc % 2 == 0) {
            std::fprintf(stderr, "usage: %s --port P --answer TYPE=HEX...\n", argv[0]);
            return 2;
        }
        asio::io_context context(1);
        tcp::acceptor acceptor(context, {asio::ip::make_address("127.0.0.1"), port});
        accept(acceptor, *answers);
        asio::signal_set stop(context, SIGINT, SIGTERM);
        stop.async_wait([&context](const asio::error_code&, int) { context.stop(); });
        std::printf("frame_echo_server: listening on 127.0.0.1:%u\n",
                    acceptor.local_endpoint().port());
        std::fflush(stdout);
        context.run();
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "frame_echo_server: %s\n", e.what());
        return 1;
    }
}
