// End to end through a real audio stack: LTC played into a PulseAudio null sink is captured
// from the sink's monitor by LTCComm on Qt Multimedia.
#include <gtest/gtest.h>

#include <algorithm>

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include "ltcsignal.h"
#include "vxltc/ltccomm.h"

namespace vx::ltc {
namespace {

using testing::advance;
using testing::consecutiveTimes;
using testing::encodeLtc;
using testing::kSampleRate;

constexpr int kFps = 30;
constexpr int kSeconds = 8;
constexpr int kWantedFrames = 2 * kFps;
const SLTCTimeCodeInfo kStart{23, 59, 57, 0};

// Runs the event loop until `done` holds or the deadline passes.
template <typename Done>
bool waitUntil(Done done, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QEventLoop loop;
        QTimer::singleShot(10, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

bool writeWav(const QString& path, const std::vector<std::uint8_t>& samples) {
    QFile file(path);
    const QByteArray bytes(reinterpret_cast<const char*>(samples.data()),
                           static_cast<int>(samples.size()));
    return file.open(QIODevice::WriteOnly) &&
           file.write(
               testing::wavFile(bytes, testing::pcmFormat(8, QAudioFormat::UnSignedInt, 1))) > 0;
}

// A private PulseAudio daemon with one null sink, reachable only through a socket in `dir`.
class PulseAudioDaemon {
public:
    explicit PulseAudioDaemon(const QString& dir) : _dir(dir) {}

    ~PulseAudioDaemon() {
        if (_process.state() != QProcess::NotRunning) {
            _process.terminate();
            if (!_process.waitForFinished(5000)) {
                _process.kill();
                _process.waitForFinished(5000);
            }
        }
    }

    bool start() {
        const QString script = _dir + "/daemon.pa";
        const QString socket = _dir + "/native";
        QFile file(script);
        if (!file.open(QIODevice::WriteOnly)) {
            return false;
        }
        // The sink comes first, so the socket appearing means the sink is there.
        file.write("load-module module-null-sink sink_name=ltc_test\n");
        file.write("load-module module-native-protocol-unix auth-anonymous=1 socket=" +
                   socket.toUtf8() + "\n");
        file.close();

        // Set for this process (Qt's PulseAudio plug-in) and inherited by the children.
        qputenv("HOME", _dir.toUtf8());
        qputenv("PULSE_RUNTIME_PATH", (_dir + "/runtime").toUtf8());
        qputenv("PULSE_STATE_PATH", (_dir + "/state").toUtf8());
        qputenv("PULSE_SERVER", ("unix:" + socket).toUtf8());

        _process.setProcessChannelMode(QProcess::MergedChannels);
        _process.start("pulseaudio", {"-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1",
                                      "--use-pid-file=no"});
        if (!_process.waitForStarted(5000)) {
            return false;
        }
        return waitUntil(
                   [&] {
                       return QFileInfo::exists(socket) || _process.state() == QProcess::NotRunning;
                   },
                   10000) &&
               _process.state() == QProcess::Running;
    }

    QByteArray output() { return _process.readAll(); }

private:
    QString _dir;
    QProcess _process;
};

TEST(PulseAudioCapture, PublishesConsecutiveTimesFromANullSinkMonitor) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    PulseAudioDaemon daemon(dir.path());
    ASSERT_TRUE(daemon.start()) << daemon.output().toStdString();

    const auto times = consecutiveTimes(kStart, kSeconds * kFps, kFps);
    const QString wav = dir.path() + "/ltc.wav";
    ASSERT_TRUE(writeWav(wav, encodeLtc(times, kFps)));

    LTCComm reader;
    std::string monitor;
    for (const std::string& name : reader.getDeviceInfo()) {
        if (name.find("ltc_test") != std::string::npos &&
            name.find("monitor") != std::string::npos) {
            monitor = name;
            break;
        }
    }
    ASSERT_FALSE(monitor.empty()) << "no monitor of the null sink among the capture devices";

    std::vector<SLTCTimeCodeInfo> published;
    std::vector<int> rates;
    reader.signalTimeCode.connect([&](const SLTCTimeCodeInfo& time, int rate) {
        published.push_back(time);
        rates.push_back(rate);
    });
    ASSERT_TRUE(reader.connectDevice(monitor));

    QProcess player;
    player.setProcessChannelMode(QProcess::MergedChannels);
    player.start("paplay", {"--device=ltc_test", wav});
    ASSERT_TRUE(player.waitForStarted(5000));

    // The first audio may take a while to come through the monitor.
    const bool enough = waitUntil(
        [&] { return published.size() >= static_cast<std::size_t>(kWantedFrames); }, 30000);
    reader.disconnectDevice(monitor);
    const std::size_t atStop = published.size();
    const QByteArray playerOutput = player.readAll();
    player.kill();
    player.waitForFinished(5000);
    // Events the stack had already queued must not reach the slots any more.
    QCoreApplication::processEvents();
    ASSERT_TRUE(enough) << "published " << published.size()
                        << " times; paplay said: " << playerOutput.toStdString();

    EXPECT_EQ(published.size(), atStop) << "times published after disconnectDevice";
    EXPECT_EQ(rates, std::vector<int>(published.size(), 30));
    const auto first = std::find(times.begin(), times.end(), published.front());
    ASSERT_NE(first, times.end()) << published.front();
    for (std::size_t i = 1; i < published.size(); ++i) {
        EXPECT_EQ(published[i], advance(published[i - 1], 1, kFps)) << "at " << i;
    }
}

}  // namespace
}  // namespace vx::ltc
