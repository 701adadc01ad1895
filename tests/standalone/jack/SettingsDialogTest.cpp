#include "../StandaloneRig.h"

#include "foundation/Singleton.h"
#include "standalone/SettingsDialog.h"

#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Kelvra;
namespace Dialog = Kelvra::GUI::Standalone;

namespace
{
/** While it exists, no other process on this machine holding one runs its JACK test. JACK names a
    client's notification socket in /dev/shm after the client's name alone, whatever its server: the
    same client ("Taktiva", "JuceJackDummy") of two test processes on two servers at once takes the
    other's socket, and opening fails or notifications reach the wrong process. The lock is an
    abstract Unix socket name: nothing is written anywhere and it goes with the process, however
    that ends. After two minutes of waiting the test goes on without it. */
class MachineWideJackTurn
{
public:
    MachineWideJackTurn()
    {
        const auto until = juce::Time::getMillisecondCounter() + 120000u;

        for (;;)
        {
            if (tryTake())
                return;

            if (juce::Time::getMillisecondCounter() >= until)
                return;

            juce::Thread::sleep (50);
        }
    }

    ~MachineWideJackTurn()
    {
        if (fd >= 0)
            ::close (fd);
    }

private:
    bool tryTake()
    {
        static constexpr char name[] = "taktiva-jack-tests";
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::memcpy (address.sun_path + 1, name, sizeof (name) - 1); // a leading zero: abstract
        const auto length = (socklen_t) (offsetof (sockaddr_un, sun_path) + 1 + sizeof (name) - 1);

        fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

        if (fd >= 0 && ::bind (fd, reinterpret_cast<const sockaddr*> (&address), length) == 0)
            return true;

        if (fd >= 0)
            ::close (fd);

        fd = -1;
        return false;
    }

    int fd = -1;
};

/** A private JACK server on its dummy backend (2 capture and 4 playback ports, 48 kHz, 512
    samples) for the life of the object; JUCE's JACK devices of this process talk to it. The
    server ends with this process, however that ends, so a crashed test leaves no server behind
    to fill JACK's table of servers. */
class DummyJackServer
{
public:
    DummyJackServer()
    {
        name = "taktiva-test-" + juce::String (getpid()) + "-" + juce::String (juce::Random::getSystemRandom().nextInt (1000000));
        setenv ("JACK_DEFAULT_SERVER", name.toRawUTF8(), 1);
        setenv ("JACK_NO_START_SERVER", "1", 1);

        std::unique_ptr<juce::AudioIODeviceType> jack (juce::AudioIODeviceType::createAudioIODeviceType_JACK());

        // A loaded machine takes its time starting a server: up to a minute. A server that ends
        // at once (JACK refuses more than a few servers on a machine) is started again.
        const auto until = juce::Time::getMillisecondCounter() + 60000u;

        for (int starts = 0; ! ready && juce::Time::getMillisecondCounter() < until;)
        {
            if (hasEnded())
            {
                if (starts++ > 0)
                    juce::Thread::sleep (200);

                if (! start())
                    return;
            }

            jack->scanForDevices();
            ready = jack->getDeviceNames (false).contains ("system");

            if (! ready)
                juce::Thread::sleep (50);
        }
    }

    ~DummyJackServer()
    {
        if (! hasEnded())
        {
            kill (pid, SIGTERM);
            int status = 0;
            waitpid (pid, &status, 0);
        }
    }

    bool ready = false;

private:
    /** Starts jackd, which the system stops when this thread ends; false when it cannot run. */
    bool start()
    {
        if (notInstalled)
            return false;

        const char* args[] = { "jackd", "--no-realtime", "-n", name.toRawUTF8(), "-d", "dummy", "-r", "48000", "-p", "512", "-C", "2", "-P", "4", nullptr };
        const auto parent = getpid();
        pid = fork();

        if (pid == 0)
        {
            // Only async-signal-safe calls between fork and exec.
            prctl (PR_SET_PDEATHSIG, SIGTERM);

            if (getppid() != parent)
                _exit (1);

            const auto devNull = open ("/dev/null", O_WRONLY);
            dup2 (devNull, 1);
            dup2 (devNull, 2);
            execvp ("jackd", const_cast<char* const*> (args));
            _exit (127);
        }

        return pid > 0;
    }

    /** True when no jackd of ours runs (one that ended is reaped and forgotten). */
    bool hasEnded()
    {
        int status = 0;

        if (pid > 0 && waitpid (pid, &status, WNOHANG) == pid)
        {
            notInstalled = WIFEXITED (status) && WEXITSTATUS (status) == 127;
            pid = 0;
        }

        return pid <= 0;
    }

    MachineWideJackTurn turn;
    juce::String name;
    pid_t pid = 0;
    bool notInstalled = false;
};

class StandaloneSettingsDialog : public Testing::HolderTest
{
protected:
    // The holder's JACK client goes before the server: a server that stops under an open client
    // has JUCE close the device from the JACK client's own thread, racing this thread's teardown.
    ~StandaloneSettingsDialog() override { ownedHolder.reset(); }

    /** The holder on ALSA and JACK, playing through the dummy server's "system" device. */
    Kelvra::Standalone::PluginHolder& makeJackHolder (bool passThrough)
    {
        Kelvra::Standalone::PluginHolder::Options options;
        options.addDeviceTypes = [] (juce::AudioDeviceManager& manager)
        {
            manager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_ALSA()));
            manager.addAudioDeviceType (std::unique_ptr<juce::AudioIODeviceType> (juce::AudioIODeviceType::createAudioIODeviceType_JACK()));
        };

        if (passThrough)
            options.createProcessor = [] { return std::make_unique<Testing::PassThroughProcessor>(); };

        ownedHolder = std::make_unique<Kelvra::Standalone::PluginHolder> (*settings, options);
        auto& manager = ownedHolder->getDeviceManager();
        manager.setCurrentAudioDeviceType ("JACK", true);
        auto setup = manager.getAudioDeviceSetup();
        setup.outputDeviceName = "system";
        setup.inputDeviceName = passThrough ? "system" : "";
        lastError = manager.setAudioDeviceSetup (setup, true);
        return *ownedHolder;
    }

    static juce::StringArray itemTexts (juce::ComboBox& box)
    {
        juce::StringArray texts;

        for (int i = 0; i < box.getNumItems(); ++i)
            texts.add (box.getItemText (i));

        return texts;
    }

    DummyJackServer jack;
    juce::String lastError;
};
} // namespace

TEST_F (StandaloneSettingsDialog, ShowsTheProductsDevicesOnTheJackDummyServer)
{
    ASSERT_TRUE (jack.ready) << "the JACK dummy server did not start within a minute";
    auto& holder = makeJackHolder (false);
    ASSERT_NE (holder.getDeviceManager().getCurrentAudioDevice(), nullptr);

    auto content = Dialog::createSettingsComponent (holder);
    EXPECT_EQ (content->getWidth(), 500);
    EXPECT_EQ (content->getHeight(), 600);
    EXPECT_EQ (content->getMuteLoopDisplay(), nullptr) << "no audio input, no feedback loop";
    EXPECT_EQ (content->deviceSelector.getBounds(), content->getLocalBounds());
    EXPECT_EQ (&content->getLookAndFeel(), &Singleton::get<Dialog::SettingsLnF>());

    auto* selector = content->getDeviceSelector();
    ASSERT_NE (selector, nullptr);
    ASSERT_NE (selector->deviceTypeDropDown, nullptr);
    EXPECT_EQ (itemTexts (*selector->deviceTypeDropDown).joinIntoString ("|"), "ALSA|JACK");
    EXPECT_EQ (selector->deviceTypeDropDown->getText(), "JACK");

    auto* panel = selector->audioDeviceSettingsComp.get();
    ASSERT_NE (panel, nullptr);
    ASSERT_NE (panel->outputDeviceDropDown, nullptr);
    EXPECT_EQ (panel->outputDeviceDropDown->getText(), "system");
    EXPECT_TRUE (itemTexts (*panel->outputDeviceDropDown).contains ("<< none >>"));
    EXPECT_EQ (panel->outputDeviceLabel->getText(), "Output:");
    ASSERT_NE (panel->testButton, nullptr);
    EXPECT_TRUE (panel->testButton->isEnabled());
    EXPECT_EQ (panel->inputDeviceDropDown, nullptr);
    EXPECT_EQ (panel->inputLevelMeter, nullptr);
    EXPECT_EQ (panel->inputChanList, nullptr);

    ASSERT_NE (panel->outputChanList, nullptr);
    EXPECT_EQ (panel->outputChanList->getRows().joinIntoString ("|"), "playback_1 + playback_2|playback_3 + playback_4");
    EXPECT_EQ (panel->outputChanLabel->getText(), "Active output channels:");

    ASSERT_NE (panel->sampleRateDropDown, nullptr);
    EXPECT_EQ (panel->sampleRateDropDown->getText(), "48000 Hz");
    ASSERT_NE (panel->bufferSizeDropDown, nullptr);
    EXPECT_EQ (panel->bufferSizeDropDown->getText(), "512 samples (10.7 ms)");

    ASSERT_NE (selector->midiInputsList, nullptr);
    EXPECT_EQ (selector->midiInputsLabel->getText(), "Active MIDI inputs:");
    EXPECT_GE (selector->midiInputsList->getHeight(), 2 * selector->midiInputsList->getRowHeight());
    EXPECT_LE (selector->midiInputsList->getHeight(), 8 * 24);

    ASSERT_NE (selector->midiOutputSelector, nullptr) << "the product produces MIDI";
    EXPECT_EQ (selector->midiOutputSelector->getItemText (0), "<< none >>");
    EXPECT_EQ (selector->midiOutputLabel->getText(), "MIDI Output:");

    // Every text of the dialog in the embedded SemiBold at 14 pixels, whatever the control's size.
    auto& lnf = Singleton::get<Dialog::SettingsLnF>();
    for (const auto& font : { lnf.getComboBoxFont (*panel->sampleRateDropDown), lnf.getLabelFont (*panel->outputDeviceLabel),
                              lnf.getTextButtonFont (*panel->testButton, 60), lnf.getPopupMenuFont() })
    {
        EXPECT_EQ (font.getHeight(), 14.0f);
        EXPECT_TRUE (font.getTypefaceName().startsWith ("Montserrat")) << font.getTypefaceName();
    }

    // The selector's height fits its content and one empty row.
    EXPECT_EQ (selector->getHeight(), selector->midiOutputSelector->getBottom() + 24);

    // A second dialog shares the one look.
    auto second = Dialog::createSettingsComponent (holder);
    EXPECT_EQ (&second->getLookAndFeel(), &content->getLookAndFeel());
}

TEST_F (StandaloneSettingsDialog, AProcessorWithInputsGetsTheMuteRowAboveTheSelector)
{
    ASSERT_TRUE (jack.ready) << "the JACK dummy server did not start within a minute";
    auto& holder = makeJackHolder (true);
    auto content = Dialog::createSettingsComponent (holder);
    auto* row = content->getMuteLoopDisplay();
    ASSERT_NE (row, nullptr);

    EXPECT_EQ (row->getParentComponent()->getBounds(), juce::Rectangle<int> (75, 18, 250, 24));
    EXPECT_EQ (content->deviceSelector.getY(), 42);
    EXPECT_EQ (row->label.getText(), "Feedback Loop:");
    EXPECT_EQ (row->label.getBounds(), juce::Rectangle<int> (0, 0, 125, 24));
    EXPECT_EQ (row->toggle.getButtonText(), "Mute audio input");
    EXPECT_EQ (row->toggle.getBounds(), juce::Rectangle<int> (125, 0, 125, 24));

    auto& flag = holder.getMuteInputFlag().muteInput;
    ASSERT_TRUE (flag.load());
    EXPECT_TRUE (row->toggle.getToggleState());
    row->toggle.triggerClick();
    EXPECT_TRUE (Testing::pumpUntil ([&] { return ! flag.load(); }));

    flag = true;
    EXPECT_TRUE (Testing::pumpUntil ([&] { return row->toggle.getToggleState(); }));

    auto* panel = content->getDeviceSelector()->audioDeviceSettingsComp.get();
    ASSERT_NE (panel->inputDeviceDropDown, nullptr);
    EXPECT_EQ (panel->inputDeviceLabel->getText(), "Input:");
    EXPECT_NE (panel->inputLevelMeter, nullptr);
    EXPECT_EQ (panel->inputLevelMeter->getWidth(), panel->testButton->getWidth());
}
