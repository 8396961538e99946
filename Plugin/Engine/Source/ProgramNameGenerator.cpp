/*
 * Makes up random names of two or three words. Generate chooses a pattern and draws its words from
 * left to right through PickWord, giving it the preceding word so that neighbours don't begin with
 * the same two letters. The word lists are cut out of the constant strings once, in the
 * constructor, and the naming methods only read them. The random state is not held by the
 * generator object, so even these const methods advance it with each draw.
 */
#include "Plugin/Engine/Source/ProgramNameGenerator.h"

#include "Plugin/Engine/Source/RandomState.h"

namespace
{
  // The compiler joins the adjacent literals into one string, so the comma that ends a line is
  // also the separator between its last word and the first word of the next line; without it the
  // two would fuse into one entry. The string itself ends without a comma, which leaves no empty
  // piece after the last word. An empty entry would matter beyond its looks, since PickWord takes
  // an empty previous word to mean that there is none.
  const char* const kAdverbs =
    "Abruptly,Absently,Absurdly,Accidentally,Actively,Acutely,Aggressively,Agreeably,Alarmingly,"
    "Ambitiously,Amply,Amusingly,Angrily,Anxiously,Appallingly,Ardently,Arrogantly,Audibly,"
    "Awkwardly,Badly,Bashfully,Bitterly,Blatantly,Bleakly,Blissfully,Boastfully,Boldly,Bouncily,"
    "Briefly,Brightly,Briskly,Broadly,Busily,Calmly,Carefully,Casually,Cautiously,Certainly,"
    "Cheaply,Cheerfully,Chirpily,Cleanly,Clearly,Closely,Clumsily,Coldly,Comically,Confidently,"
    "Constantly,Coolly,Courageously,Crankily,Crazily,Creepily,Crookedly,Cruelly,Curiously,"
    "Cynically,Dangerously,Daringly,Darkly,Dazzlingly,Decently,Deeply,Defiantly,Delicately,"
    "Delightfully,Densely,Desperately,Diligently,Dimly,Directly,Dizzily,Dramatically,Dreamily,"
    "Drowsily,Eagerly,Earnestly,Easily,Eccentrically,Elegantly,Endlessly,Energetically,Enormously,"
    "Enviously,Equally,Eternally,Evenly,Exactly,Excitedly,Extremely,Faithfully,Famously,"
    "Fanatically,Fancifully,Fatally,Feebly,Ferociously,Fervently,Finely,Firmly,Fitfully,Flatly,"
    "Foolishly,Forcefully,Formally,Frankly,Frantically,Freely,Frenetically,Fully,Funkily,"
    "Furiously,Fuzzily,Giddily,Gingerly,Gladly,Gleefully,Gracefully,Grandly,Gratefully,Greatly,"
    "Greedily,Grimly,Groovily,Grumpily,Happily,Harshly,Hastily,Heartily,Heavily,Helpfully,Highly,"
    "Hopelessly,Horribly,Hotly,Humbly,Hungrily,Hurriedly,Icily,Immensely,Impatiently,Innocently,"
    "Insanely,Inwardly,Jaggedly,Jazzily,Jerkily,Jovially,Joyfully,Jubilantly,Keenly,Kindly,"
    "Knowingly,Lazily,Limply,Loftily,Loosely,Loudly,Loyally,Madly,Magically,Manically,"
    "Meaningfully,Mechanically,Merrily,Mightily,Mildly,Mindlessly,Miserably,Modestly,Monstrously,"
    "Moodily,Murkily,Mysteriously,Naively,Nastily,Neatly,Nervously,Nicely,Nimbly,Nonchalantly,"
    "Obediently,Oddly,Openly,Overly,Painfully,Passionately,Perfectly,Perkily,Playfully,Pleasantly,"
    "Poorly,Powerfully,Precisely,Promptly,Proudly,Punctually,Quaintly,Queasily,Quietly,Quirkily,"
    "Radiantly,Rapidly,Rarely,Readily,Recklessly,Relentlessly,Reluctantly,Restlessly,Richly,"
    "Roughly,Rowdily,Rudely,Rustily,Sadly,Safely,Saucily,Scarcely,Secretly,Selfishly,Seriously,"
    "Shakily,Sharply,Sheepishly,Shiftily,Shyly,Silently,Simply,Sloppily,Slowly,Slyly,Smoothly,"
    "Sneakily,Snootily,Snugly,Softly,Solemnly,Speedily,Spikily,Splendidly,Squeakily,Steadily,"
    "Sternly,Stormily,Strangely,Strictly,Strongly,Suddenly,Sunnily,Superbly,Surprisingly,Sweetly,"
    "Swiftly,Tenderly,Tensely,Thankfully,Thoroughly,Thoughtfully,Timidly,Tipsily,Tiredly,Totally,"
    "Trickily,Truly,Unbearably,Unevenly,Urgently,Utterly,Vaguely,Valiantly,Vastly,Vibrantly,"
    "Viciously,Violently,Wackily,Warily,Warmly,Weirdly,Wickedly,Widely,Wildly,Wisely,Wistfully,"
    "Wittily,Wonderfully,Woozily,Wrongly,Wryly,Zealously,Zestfully";

  // Every pattern uses this list, and the three-word one may use it twice. Hyphenated entries such
  // as "Lo-Fi" stay whole because only commas separate words. Some entries, "Crystal" among them,
  // are also nouns; the comparison in PickWord is what prevents "Crystal Crystal".
  const char* const kAdjectives =
    "Absurd,Acidic,Agile,Airy,Alert,Alpine,Amber,Ambient,Ancient,Angry,Angular,Antique,Arctic,"
    "Arid,Artsy,Astral,Atmospheric,Atomic,Awesome,Babbling,Baggy,Baked,Balmy,Bandy,Barking,"
    "Bashful,Batty,Beady,Beefy,Bickering,Big,Binary,Bizarre,Bland,Blank,Bleak,Bleary,Bleating,"
    "Blessed,Blond,Blotchy,Blue,Blurry,Bogus,Boiled,Bold,Bony,Boozy,Bossy,Bouncy,Brainy,Brand-New,"
    "Brassy,Brave,Brawny,Breezy,Bright,Brisk,Brittle,Broken,Bronze,Brooding,Bubbly,Bulky,Bumbling,"
    "Bumpy,Burly,Burnt,Burnt-Out,Busy,Buttery,Buzzing,Cagey,Calm,Campy,Candid,Carefree,Careful,"
    "Chattering,Cheeky,Cheery,Cheesy,Chilled,Chilly,Chipped,Chirpy,Chromatic,Chrome,Chubby,Classy,"
    "Clattering,Clean,Clear,Clingy,Cloudy,Clucking,Cocky,Cold,Comfy,Copper,Corny,Cosmic,Cosy,"
    "Cracked,Crackling,Crafty,Cranky,Crazy,Creaky,Creeping,Creepy,Crinkly,Crisp,Croaking,Crooked,"
    "Crude,Crumbly,Crumpled,Crunchy,Crystal,Cuddly,Curly,Curvy,Cyber,Dainty,Damp,Dandy,Dangling,"
    "Dapper,Daring,Dashing,Dawdling,Dazed,Deep,Deft,Dense,Dewy,Dicey,Digital,Dinky,Dirty,Dizzy,"
    "Dodgy,Dotty,Dowdy,Dozy,Dreamy,Dreary,Drenched,Dressy,Dripping,Droopy,Drowsy,Dubby,Dull,Dusky,"
    "Eager,Early,Earthy,Edgy,Elastic,Electric,Elegant,Empty,Endless,Epic,Even,Exotic,Fabulous,"
    "Faded,Fair,Fake,Falling,Fancy,Fast,Fat,Fearless,Feisty,Feral,Fermented,Fine,Firm,Fishy,Fizzy,"
    "Flaky,Flapping,Flashy,Flickering,Flimsy,Floating,Fluent,Fluffy,Flush,Flying,Foamy,Foggy,Fond,"
    "Formal,Foxy,Fragile,Frantic,Frayed,Freaky,Free,Fried,Frilly,Frisky,Frosty,Frothy,Frozen,"
    "Fruity,Full,Fumbling,Funky,Furry,Fussy,Fuzzy,Gaudy,Gaunt,Gentle,Giddy,Gifted,Giggling,Glad,"
    "Glazed,Gleaming,Glib,Glistening,Glitchy,Glitzy,Glorious,Glossy,Glowing,Gluey,Gold,Golden,"
    "Gooey,Grand,Grassy,Grave,Greasy,Greedy,Green,Grey,Grim,Grimy,Grinning,Groovy,Growling,Grubby,"
    "Gruff,Grumpy,Grungy,Gurgling,Gutsy,Hairy,Half-Baked,Handy,Happy,Hard-Boiled,Hardy,Harsh,"
    "Hasty,Haunted,Heady,Healthy,Hearty,Hefty,Helpful,Heroic,Hi-Fi,Hidden,High,Hilly,Hissing,"
    "Hoarse,Hollow,Home-Brewed,Homesick,Honest,Hot,Huge,Humble,Humid,Hungry,Husky,Hypnotic,Icy,"
    "Idle,Inky,Iron,Jaded,Jagged,Jaunty,Jerky,Jiggling,Jittery,Jolly,Juicy,Jumbo,Jumpy,Kind,"
    "Knobbly,Knotted,Laid-Back,Lanky,Large,Late,Leaden,Leafy,Leaky,Legendary,Lemony,Level,Light,"
    "Liquid,Little,Lively,Lo-Fi,Loaded,Lofty,Lonely,Long,Loony,Loose,Loud,Lousy,Lovely,Loving,Low,"
    "Loyal,Lucky,Lumbering,Lumpy,Lunar,Lush,Mad,Magic,Major,Manic,Marble,Marching,Massive,Mature,"
    "Maximal,Mellow,Mellowed,Melodic,Merry,Messy,Metal,Mighty,Milky,Mini,Minimal,Misty,Modern,"
    "Modest,Moldy,Mono,Moody,Mooing,Mossy,Mouldy,Muddy,Mumbling,Murky,Mushy,Mute,Muttering,Mythic,"
    "Nasty,Naughty,Neat,Needy,Nerdy,Nervous,New,Nice,Nimble,Noble,Nocturnal,Nosy,Nutty,Oceanic,"
    "Oily,Old,Old-School,Olive,Open,Orange,Orchestral,Oscillating,Oval,Over-Cooked,Paltry,Paper,"
    "Papery,Peachy,Peppy,Perky,Pesky,Petty,Phony,Pickled,Plain,Planetary,Plastic,Plucky,Plush,"
    "Poached,Pointy,Polished,Polite,Poor,Popping,Posh,Potent,Prancing,Prickly,Prim,Prissy,"
    "Prowling,Psychedelic,Puffing,Puffy,Pulsing,Punchy,Punky,Purple,Purring,Pushy,Quaint,Quick,"
    "Quiet,Quirky,Racy,Radiant,Ragged,Rainy,Rambling,Rapid,Raspy,Rattling,Raw,Ready,Red-Hot,Regal,"
    "Retro,Rich,Rigid,Ripe,Rising,Ritzy,Roaring,Roasted,Rocky,Rosy,Rotten,Round,Rowdy,Royal,"
    "Rubber,Ruby,Ruddy,Rude,Rural,Rusted,Rusty,Safe,Salted,Salty,Sandy,Saucy,Savage,Savvy,Scary,"
    "Scenic,Scorched,Scrappy,Scratchy,Scrawny,Screaming,Second-Hand,Seedy,Serene,Shady,Shaggy,"
    "Shaky,Sharp,Shimmering,Shiny,Short,Shrill,Shy,Silent,Silky,Silly,Silver,Simple,Sizzling,"
    "Sketchy,Skidding,Sleek,Sleepy,Slick,Slim,Slimy,Slinky,Slithering,Slow,Small,Smart,Smoked,"
    "Smoky,Smooth,Smug,Snappy,Snarling,Sneaky,Sniffing,Snoopy,Snoring,Snowy,Snug,Soaked,Soapy,"
    "Soft,Soggy,Solar,Sonic,Soppy,Sore,Spaced-Out,Spacey,Spare,Sparkling,Speedy,Spiced,Spicy,"
    "Spindly,Spinning,Spiral,Spooky,Sporty,Spotty,Springy,Squabbling,Square,Squashy,Squeaky,"
    "Squiggly,Stable,Stale,Stamping,Starlit,Starry,Steady,Steamy,Steely,Stellar,Stereo,Stewed,"
    "Sticky,Stocky,Stomping,Stony,Stout,Strange,Stressed,Stringy,Strong,Strutting,Stuffy,Sturdy,"
    "Stuttering,Subtle,Sugary,Sulking,Sulky,Sun-Dried,Sunlit,Sunny,Super,Surly,Swaggering,Sweaty,"
    "Swift,Swirling,Swollen,Tacky,Tame,Tangled,Tangy,Tasty,Tatty,Taut,Teeny,Teetering,Tender,"
    "Tense,Thick,Thin,Thirsty,Throbbing,Ticking,Tidy,Timid,Tiny,Tipsy,Tired,Toasty,Toothy,"
    "Top-Notch,Touchy,Tough,Toxic,Tricky,Trim,Tropical,Trusty,Tumbling,Turbo,Twinkling,Twitchy,"
    "Ugly,Ultra,Upbeat,Uppity,Urban,Useful,Vain,Valiant,Vast,Vibrant,Vibrating,Vicious,Vintage,"
    "Vivid,Vocal,Volcanic,Waggling,Wailing,Wandering,Warped,Wary,Washed-Out,Watery,Waxy,Weak,"
    "Weary,Weird,Well-Done,Wet,Whiny,Whipped,Whiskery,Whispering,Wicked,Wide,Wiggling,Wily,Windy,"
    "Wintry,Wiry,Wise,Witty,Wobbling,Wonky,Wooden,Woody,Woolly,Woozy,Wordy,Worldly,Wrinkly,Yappy,"
    "Yawning,Young,Yummy,Zany,Zippy,Zonked";

  // Nouns only ever end a name. Singular and plural forms can be mixed freely, because no pattern
  // adds an article or a verb that would have to agree with them. Entries need a capital first
  // letter like those of the other lists, as Generate joins the words exactly as they are spelled
  // here.
  const char* const kNouns =
    "Accordion,Accordions,Airship,Airships,Alarm,Albatross,Alchemist,Algorithm,Alley,Alligator,"
    "Alligators,Almonds,Anchor,Anchors,Angel,Angels,Anthem,Anthems,Anvil,Apple,Apples,Aquarium,"
    "Arcade,Archer,Armadillo,Arpeggio,Arpeggios,Arrow,Arrows,Asteroid,Astronaut,Astronauts,Atlas,"
    "Atom,Attic,Avalanche,Avalanches,Avocado,Axolotl,Backbeat,Badger,Badgers,Bagpipes,Balcony,"
    "Balloon,Balloons,Bamboo,Banana,Bandits,Banjos,Barbecue,Baritone,Barnacle,Bassline,Bassoon,"
    "Bats,Battery,Beacon,Bear,Bears,Beatbox,Beaver,Beetle,Beetles,Bells,Bicycle,Bicycles,Biscuits,"
    "Bison,Blizzard,Blizzards,Blossom,Boiler,Bonfire,Bongos,Boomerang,Boulder,Boulders,Bouncer,"
    "Breakbeat,Breeze,Bridge,Bridges,Broccoli,Broom,Bubbles,Buckets,Buffalo,Bugle,Bulldozer,"
    "Bunker,Bunny,Burrito,Butterflies,Buttons,Cactus,Cactuses,Cadence,Cafe,Camel,Campfire,Candle,"
    "Candles,Cannon,Canoe,Canyon,Caramel,Carnival,Carousel,Cartoon,Cascade,Castanets,Castle,"
    "Caterpillar,Caterpillars,Cathedral,Cats,Cauldron,Cello,Chainsaw,Chameleon,Chandelier,Chaos,"
    "Cherries,Chestnut,Chickens,Chimney,Chipmunk,Chocolate,Choir,Chord,Chorus,Cinema,Circus,"
    "Clarinet,Cliff,Clock,Clouds,Clowns,Cobra,Coconut,Comets,Compass,Computer,Condor,Cookies,"
    "Cosmos,Cowbell,Coyote,Crab,Crater,Crayons,Cricket,Crocodile,Crocodiles,Crumpet,Crystal,"
    "Crystals,Cucumber,Cupcake,Curtain,Cyborg,Cyborgs,Cyclone,Daffodil,Dancer,Dandelion,Daydream,"
    "Daydreams,Delay,Desert,Detective,Diamond,Diamonds,Dinosaur,Dinosaurs,Disco,Doctor,Dolphins,"
    "Donkey,Donkeys,Doughnut,Doughnuts,Dragonflies,Dragonfly,Dragons,Drizzle,Drummers,Drums,Duck,"
    "Ducks,Dumpling,Dungeon,Dynamo,Eagle,Eagles,Earthquake,Echoes,Eclipse,Eels,Eggplant,Elephants,"
    "Elevator,Elves,Ember,Emerald,Empire,Engine,Engines,Envelope,Equator,Evening,Explorer,Falcon,"
    "Falcons,Feather,Feathers,Ferret,Fiddle,Fireflies,Flamingo,Flamingos,Flute,Flutes,Fog,Fossil,"
    "Fossils,Fountain,Fountains,Frequency,Frogs,Funnel,Furnace,Galaxies,Garden,Gargoyle,Gazelle,"
    "Geckos,Ghost,Ghosts,Giraffe,Giraffes,Glacier,Gnomes,Goblin,Goblins,Goldfish,Gondola,Goose,"
    "Gorilla,Gorillas,Gramophone,Grasshopper,Gravity,Gremlin,Groove,Grooves,Guitars,Gumdrops,"
    "Hailstorm,Hammer,Hamster,Harbour,Harmonica,Harp,Harvest,Hedgehog,Hedgehogs,Helicopter,"
    "Helicopters,Hermit,Hiccup,Hippo,Hippos,Hologram,Hornets,Horse,Horses,Hurricane,Hurricanes,"
    "Iceberg,Icebergs,Igloo,Iguana,Island,Jackal,Jaguar,Jaguars,Jam,Jester,Jesters,Jigsaw,Jukebox,"
    "Jungle,Kangaroos,Kazoo,Kazoos,Kettle,Kettles,Kitten,Kittens,Kiwi,Knight,Koala,Koalas,"
    "Labyrinth,Ladder,Lagoon,Lanterns,Laser,Lasers,Lava,Lemur,Lemurs,Leopard,Lighthouse,Lightning,"
    "Lions,Lizard,Lizards,Llama,Llamas,Lobsters,Locomotive,Lollipop,Loop,Lynx,Machine,Machines,"
    "Magnet,Magnets,Mammoth,Mammoths,Mandolin,Mango,Marimba,Marshmallow,Martians,Meadow,Melody,"
    "Meteors,Metronome,Microphone,Midnight,Minotaur,Mirrors,Mixer,Mockingbird,Mole,Monsoon,"
    "Monster,Monsters,Moon,Moose,Moth,Mountain,Mountains,Mouse,Muffin,Mushrooms,Mustang,Narwhal,"
    "Narwhals,Nebulas,Nightingale,Noodles,Nugget,Oasis,Octopus,Octopuses,Ogre,Ogres,Omelette,"
    "Opera,Orbit,Orchestra,Orchid,Oscillator,Oscillators,Ostrich,Ostriches,Otter,Owl,Owls,Oysters,"
    "Paddle,Pagoda,Pancakes,Panda,Pandas,Panther,Papaya,Parade,Parrot,Parrots,Peacock,Peanuts,"
    "Pebbles,Pelican,Pelicans,Penguins,Pepper,Piano,Pianos,Pickles,Pigeons,Pineapple,Pirate,"
    "Pirates,Pixels,Planet,Planets,Platypus,Pogo,Ponies,Pony,Popcorn,Porcupine,Potato,Pretzel,"
    "Pretzels,Prism,Pudding,Puffin,Pumpkin,Puppet,Puppets,Puppies,Pyramids,Python,Quartet,Quasar,"
    "Rabbit,Raccoon,Raccoons,Radar,Radio,Rainbows,Raindrops,Raven,Ravens,Record,Reindeer,Reptile,"
    "Reverb,Rhino,Rhinos,Riddle,Riddles,River,Rivers,Robots,Rocket,Rockets,Rodeo,Rollercoaster,"
    "Roosters,Sailor,Sailors,Salamander,Sandwich,Satellites,Saxophone,Scarecrow,Scarecrows,"
    "Seagull,Seagulls,Seahorse,Seahorses,Sequencer,Shadow,Shadows,Shark,Sharks,Shuffle,Siren,"
    "Skeleton,Skeletons,Skyscraper,Snail,Snails,Snowflake,Snowflakes,Snowman,Spaceship,Spaceships,"
    "Sparrow,Sparrows,Spider,Spiders,Spoon,Spoons,Squid,Squirrel,Squirrels,Stampede,Starfish,"
    "Stegosaurus,Storms,Strawberries,Strawberry,Submarine,Sunflower,Sunflowers,Sunrise,Sunset,"
    "Swamp,Swans,Symphony,Synthesizer,Taco,Tacos,Tambourine,Tango,Teapot,Teapots,Tempest,Thunder,"
    "Tiger,Tigers,Toaster,Tomato,Tomatoes,Tornado,Tornadoes,Tortoises,Toucan,Toucans,Tractor,"
    "Trombone,Trumpets,Tuba,Tulip,Tulips,Tundra,Turtles,Typhoon,Ukulele,Umbrella,Unicorns,"
    "Universe,Vampire,Vampires,Velociraptor,Violins,Volcano,Volcanoes,Vulture,Vultures,Waffles,"
    "Walrus,Walruses,Waterfall,Weasel,Whale,Whales,Whirlwind,Whistle,Windmill,Wizard,Wizards,Wolf,"
    "Wombat,Wombats,Woodpecker,Xylophone,Yak,Yetis,Yodel,Zebra,Zebras,Zeppelin,Zombies,Zucchini";

  // Index round((Count - 1) * u): the first and the last word are half as
  // likely as the others.
  const TString& SRandomWord(const TList<TString>& List)
  {
    // The argument is the highest index that can come back, not the number of entries, hence the -
    // 1; passing the size could index one past the end. With five words the result runs from 0 to
    // 4, where 0 and 4 each have a chance of 1/8 and the others 1/4. The list must not be empty.
    // The result refers to an entry inside the list and is valid only as long as that list is.
    return List[gNextRandomInteger(List.Size() - 1)];
  }
}

// Splitting here spares Generate from cutting up the long strings for each name. The order of the
// words carries no meaning, except that the first and last entries of a list come up less often,
// and an entry listed twice would come up more often.
TMorvexProgramNameGenerator::TMorvexProgramNameGenerator()
  : mAdverbs(TString(kAdverbs).SplitAt(u',')),
    mAdjectives(TString(kAdjectives).SplitAt(u',')),
    mNouns(TString(kNouns).SplitAt(u','))
{
}

// The word lists are members and clean up after themselves, so nothing has to be released here.
TMorvexProgramNameGenerator::~TMorvexProgramNameGenerator()
{
}

// Draws again until the word begins differently from Previous, and returns it by value, so the
// caller's word does not depend on the list. Rejected draws leave the relative chances of the
// remaining words as they were. The list must hold at least one word with another beginning, or
// the loop would not end; each of the three lists has many.
TString TMorvexProgramNameGenerator::PickWord(const TList<TString>& List,
  const TString& Previous) const
{
  // Callers pass an empty string for the first word of a name, which has no neighbour to differ
  // from, so a single draw is enough.
  if (Previous.IsEmpty())
  {
    return SRandomWord(List);
  }

  // Two letters are enough to catch words from the same root: after "Happily" the adjective
  // "Happy" is refused, and so is "Hasty". After "Boldly", "Bold" and "Bouncy" are refused, but
  // "Brave" passes because "Br" differs from "Bo".
  const TString PreviousStart = Previous.SubString(0, 2);
  // Starting from Previous makes the condition true at first, so the loop body runs at least once
  // and Previous itself is never returned.
  TString Word = Previous;
  while (Word.SubString(0, 2) == PreviousStart)
  {
    // The number of draws is not fixed, so the amount by which a name advances the random sequence
    // depends on the words it happens to meet.
    Word = SRandomWord(List);
  }
  return Word;
}

TString TMorvexProgramNameGenerator::Generate() const
{
  const TString Space(" ");

  // The bound 3 is inclusive and the draw is rounded like the word index, so the results 0 to 3
  // have chances of 1/6, 1/3, 1/3 and 1/6. Results 2 and 3 both go to the default branch. That
  // makes one name in six an adverb with an adjective, one in three an adjective with a noun, and
  // half of them three words long. Changing the bound or adding a case shifts all of these shares.
  switch (gNextRandomInteger(3))
  {
    case 0:
    {
      const TString Adverb = PickWord(mAdverbs, TString());
      // The adverb has to be drawn first, in a statement of its own, because its beginning limits
      // the choice of adjective. The same dependence fixes the order of the draws in the other
      // patterns.
      const TString Adjective = PickWord(mAdjectives, Adverb);
      return Adverb + Space + Adjective;
    }

    case 1:
    {
      const TString Adjective = PickWord(mAdjectives, TString());
      // Compared with the adjective just drawn: "Funky" rules out "Funnel" and "Furnace" is still
      // possible only because "Fur" is judged by its first two letters after some other adjective,
      // such as "Fizzy".
      const TString Noun = PickWord(mNouns, Adjective);
      return Adjective + Space + Noun;
    }

    default:
    {
      // The leading word is an adverb or an adjective with about equal chances, giving names such
      // as "Deeply Funky Walrus" or "Tiny Funky Walrus". Only the chosen side of the conditional
      // is evaluated, so the other list costs no draw.
      const TString First = (gNextRandomValue() < 0.5)
        ? PickWord(mAdverbs, TString()) : PickWord(mAdjectives, TString());
      // When First is an adjective too, both words come from the same list, and the comparison
      // also rules out the same adjective twice in a row.
      const TString Adjective = PickWord(mAdjectives, First);
      // Only the middle word is compared with the noun. The outer words may therefore begin alike,
      // as in "Deeply Funky Desert".
      const TString Noun = PickWord(mNouns, Adjective);
      return First + Space + Adjective + Space + Noun;
    }
  }
}
