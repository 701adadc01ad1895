#include "sequencer/Transport.h"

#include "foundation/Reflector.h"

#include <algorithm>
#include <cmath>

namespace Kelvra::Sequencer
{
PlayPosition::PlayPosition()
{
    info.setTimeSignature (juce::AudioPlayHead::TimeSignature { 4, 4 });
    info.setBpm (100.0);
    info.setIsPlaying (true);
}

void PlayPosition::prepare (double newSampleRate, int maxBlockSize)
{
    positions.reserve ((size_t) std::max (0, maxBlockSize));
    sampleRate = newSampleRate;
    setTempoOfPositions (info.getBpm().orFallback (100.0));
    clockValid = false; // a new rate: the own clock goes on from where it stands
}

void PlayPosition::setTempo (double bpm)
{
    info.setBpm (bpm);
    setTempoOfPositions (bpm);
}

void PlayPosition::setTempoOfPositions (double bpm)
{
    tempo = bpm;
    quarterNotesPerSample = sampleRate > 0.0 ? bpm / (sampleRate * 60.0) : 0.0;
}

double PlayPosition::positionAfter (int64_t samples) const
{
    if (sampleRate <= 0.0)
        return anchorPosition;

    // Multiplying before dividing keeps whole-number tempos and rates exact on the beat.
    return anchorPosition + ((double) (samples - anchorSample) * anchorTempo) / (sampleRate * 60.0);
}

double PlayPosition::foldIntoLoop (double x) const
{
    if (! info.getIsLooping())
        return x;

    const auto loop = info.getLoopPoints();

    if (! loop.hasValue() || ! (loop->ppqStart < loop->ppqEnd))
        return x;

    if (x < loop->ppqStart || x > loop->ppqEnd)
        return x;

    return loop->ppqStart + std::fmod (x - loop->ppqStart, loop->ppqEnd - loop->ppqStart);
}

void PlayPosition::advance (juce::AudioPlayHead* host, int numSamples)
{
    if (host == nullptr)
    {
        advanceWith (nullptr, numSamples);
        return;
    }

    const auto answer = host->getPosition();
    // Without an answer the record stays as it was, still counted as the host's.
    advanceWith (answer.hasValue() ? &*answer : &info, numSamples);
}

void PlayPosition::advanceWith (const juce::AudioPlayHead::PositionInfo* hostRecord, int numSamples)
{
    const auto n = std::max (0, numSamples);
    const auto fromHost = hostRecord != nullptr;

    if (fromHost)
    {
        if (hostRecord != &info)
        {
            info = *hostRecord;
            setTempoOfPositions (info.getBpm().orFallback (100.0));
        }

        // When the own clock takes over again it starts from where the host left it.
        clockValid = false;
    }
    else
    {
        info.setTimeInSamples (expectedSample);
    }

    const auto t = info.getTimeInSamples().orFallback (0);

    if (forceJump)
        jumped = true;
    else if (isPlaying())
        jumped = t < expectedSample - jumpTolerance || t >= expectedSample + jumpTolerance;
    else
        jumped = t != expectedSample;

    forceJump = false;

    positions.resize ((size_t) n); // within the prepared size this never allocates
    const auto start = getRecordPosition();

    if (! isPlaying())
    {
        expectedSample = t;
        std::fill (positions.begin(), positions.end(), start);
        endPosition = start;
        return;
    }

    const auto continues = ! fromHost && clockValid && ! jumped && start == clockEndPosition
                           && t == clockEndSample && tempo == anchorTempo;

    if (! continues)
    {
        anchorPosition = start;
        anchorSample = t;
        anchorTempo = tempo;
    }

    // Only a host's loop folds anything: otherwise no call per sample.
    if (info.getIsLooping())
    {
        for (int i = 0; i < n; ++i)
            positions[(size_t) i] = foldIntoLoop (positionAfter (t + i));
    }
    else
    {
        for (int i = 0; i < n; ++i)
            positions[(size_t) i] = positionAfter (t + i);
    }

    const auto end = positionAfter (t + n);

    if (! fromHost)
    {
        clockValid = true;
        clockEndPosition = end;
        clockEndSample = t + n;
    }

    expectedSample = t + n;
    info.setTimeInSamples (t + n);
    endPosition = foldIntoLoop (end);
    info.setPpqPosition (endPosition);
}

//==============================================================================
TransportControl::TransportControl()
    : swing (juce::ParameterID { "Swing", 1 }, "Swing", -200, 200, 0),
      swingRef ("SwingRef", "SwingRef", juce::StringArray { "1/8", "1/4", "1/2" }, 1)
{
}

bool TransportControl::drives (const juce::Optional<juce::AudioPlayHead::PositionInfo>& hostRecord)
{
    return hostRecord.hasValue() && hostRecord->getPpqPosition().hasValue();
}

void TransportControl::process (juce::AudioPlayHead* host, PlayPosition& pos, int numSamples)
{
    juce::Optional<juce::AudioPlayHead::PositionInfo> hostRecord;

    if (host != nullptr && ! useOwnTransport.get())
        hostRecord = host->getPosition();

    if (drives (hostRecord))
    {
        pos.advanceWith (&*hostRecord, numSamples);

        if (const auto hostTempo = pos.info.getBpm(); hostTempo.hasValue())
        {
            if (*hostTempo >= 1.0)
                tempo.setBpm ((float) *hostTempo);
        }
        else
        {
            tempo.setBpm (100.0f);
        }

        playing.set (pos.isPlaying());
    }
    else
    {
        // The request first, then the flag: a stop writes them the other way round, so a block
        // that takes the rewind of a stop also sees it stopped.
        if (rewindRequested.exchange (false))
        {
            samplePosition.set (0);
            position.set (0.0);
        }

        pos.setTempo (tempo.getBpm());
        pos.info.setIsPlaying (playing.get());

        // The interface resets the transport by zeroing the sample count: that is a jump.
        if (samplePosition.get() != pos.info.getTimeInSamples().orFallback (0))
            pos.forceJump = true;

        pos.info.setPpqPosition (position.get());
        pos.advance (nullptr, numSamples);
    }

    position.set (pos.endPosition);
    samplePosition.set (pos.info.getTimeInSamples().orFallback (0));
}

void TransportControl::rewind()
{
    // Shown at once; the flag makes the audio thread start its next block there even if the
    // block running now stores its end position after these two stores.
    samplePosition.set (0);
    position.set (0.0);
    rewindRequested.set (true);
}

void TransportControl::stop()
{
    // Neither position is written here: a block that has read the play flag before this call
    // plays on from where it was, and the next one starts stopped at 0.
    playing.set (false);
    rewindRequested.set (true);
}

void TransportControl::reflect (Reflector& r)
{
    r.addChild ("BPM", tempo);
    r.addChild ("Swing", swing);
    r.addChild ("SwingRef", swingRef);
}

double TransportControl::getSwingAmount() const
{
    const auto v = (double) swing.ParamHolderBase::get()->getValue();
    auto amount = v < 0.001 ? 0.001 : std::min (v, 0.999);

    if (amount > 0.8)
        amount = 0.5 * amount + 0.4;
    else if (amount < 0.2)
        amount = 0.5 * amount + 0.1;

    return amount;
}

double TransportControl::getSwingPeriod() const
{
    switch (swingRef->getIndex())
    {
        case 0: return 0.5;
        case 2: return 2.0;
        default: return 1.0;
    }
}
} // namespace Kelvra::Sequencer
